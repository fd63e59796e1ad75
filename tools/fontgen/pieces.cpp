#include "pieces.h"

#include <array>
#include <cstring>
#include <utility>

int differing_pixels(const Glyph16& a, const Glyph16& b) {
    uint64_t x[4], y[4];
    std::memcpy(x, a.data(), 32);
    std::memcpy(y, b.data(), 32);
    return count_bits(x[0] ^ y[0]) + count_bits(x[1] ^ y[1]) + count_bits(x[2] ^ y[2]) + count_bits(x[3] ^ y[3]);
}

int lit_pixels(const Glyph16& g) { return differing_pixels(g, Glyph16{}); }

Glyph16 drawn_use(const std::vector<Glyph16>& pieces, const PieceUse& use) {
    Glyph16 g{};
    for (int p : use.piece)
        if (p >= 0)
            for (size_t k = 0; k < 32; ++k) g[k] |= pieces[size_t(p)][k];
    return g;
}

namespace {

std::vector<std::vector<size_t>> uses_of_pieces(int piece_count, const std::vector<PieceUse>& uses) {
    std::vector<std::vector<size_t>> uses_of(static_cast<size_t>(piece_count));
    for (size_t u = 0; u < uses.size(); ++u)
        for (int p : uses[u].piece)
            if (p >= 0) uses_of[size_t(p)].push_back(u);
    return uses_of;
}

// Sets each pixel of each piece in turn the way that leaves the fewest wrong pixels over the
// uses it serves, until nothing changes: a pixel left off where the use's target has it and no
// other piece covers it costs 1; a pixel set where the target has none costs lit_cost(use,
// byte, bit, covered), covered meaning another piece of that use lights it anyway.
template <typename LitCost>
std::vector<Glyph16> settle_pieces(const std::vector<PieceUse>& uses, const std::vector<std::vector<size_t>>& uses_of,
                                   std::vector<Glyph16> pieces, int max_rounds, int keep_below, LitCost lit_cost) {
    for (int round = 0; round < max_rounds; ++round) {
        bool changed = false;
        for (size_t p = size_t(keep_below); p < pieces.size(); ++p) {
            if (uses_of[p].empty()) continue;
            int on_wrong[256] = {}, off_wrong[256] = {};
            for (size_t u : uses_of[p]) {
                Glyph16 others{};
                for (int q : uses[u].piece)
                    if (q >= 0 && size_t(q) != p)
                        for (size_t k = 0; k < 32; ++k) others[k] |= pieces[size_t(q)][k];
                const Glyph16& t = *uses[u].target;
                for (size_t k = 0; k < 32; ++k) {
                    uint8_t uncovered = uint8_t(t[k] & ~others[k]), off = uint8_t(~t[k]);
                    if (!(uncovered | off)) continue;
                    for (int b = 0; b < 8; ++b) {
                        if ((off >> b) & 1) on_wrong[k * 8 + size_t(b)] += lit_cost(u, k, b, (others[k] >> b) & 1);
                        off_wrong[k * 8 + size_t(b)] += (uncovered >> b) & 1;
                    }
                }
            }
            Glyph16 best{};
            for (size_t k = 0; k < 32; ++k)
                for (int b = 0; b < 8; ++b)
                    if (on_wrong[k * 8 + size_t(b)] < off_wrong[k * 8 + size_t(b)]) best[k] |= uint8_t(1 << b);
            if (best != pieces[p]) pieces[p] = best, changed = true;
        }
        if (!changed) break;
    }
    return pieces;
}

}  // namespace

std::vector<Glyph16> solve_pieces(int piece_count, const std::vector<PieceUse>& uses, std::vector<Glyph16> pieces,
                                  int max_rounds, int keep_below) {
    std::vector<std::vector<size_t>> uses_of = uses_of_pieces(piece_count, uses);
    if (pieces.empty()) {
        pieces.assign(size_t(piece_count), Glyph16{});
        for (size_t p = 0; p < pieces.size(); ++p) {
            if (uses_of[p].empty()) continue;
            pieces[p].fill(0xFF);
            for (size_t u : uses_of[p])
                for (size_t k = 0; k < 32; ++k) pieces[p][k] &= (*uses[u].target)[k];
        }
    }
    // Every wrong pixel alike, also one another piece lights too.
    return settle_pieces(uses, uses_of, std::move(pieces), max_rounds, keep_below,
                         [](size_t, size_t, int, bool) { return 1; });
}

Glyph16 grown_by_one(const Glyph16& g) {
    uint16_t row[16];
    for (int y = 0; y < 16; ++y) row[y] = uint16_t(g[size_t(2 * y)] << 8 | g[size_t(2 * y + 1)]);
    Glyph16 out;
    for (int y = 0; y < 16; ++y) {
        uint16_t r = row[y];
        if (y > 0) r |= row[y - 1];
        if (y < 15) r |= row[y + 1];
        r = uint16_t(r | r << 1 | r >> 1);
        out[size_t(2 * y)] = uint8_t(r >> 8), out[size_t(2 * y + 1)] = uint8_t(r);
    }
    return out;
}

std::vector<Glyph16> solve_pieces_for_reading(int piece_count, const std::vector<PieceUse>& uses,
                                              std::vector<Glyph16> pieces, int max_rounds, int keep_below) {
    std::vector<std::vector<size_t>> uses_of = uses_of_pieces(piece_count, uses);
    // Per target, the pixels within one and within two pixels of its ink.
    std::vector<std::array<Glyph16, 2>> near(uses.size());
    for (size_t u = 0; u < uses.size(); ++u) {
        near[u][0] = grown_by_one(*uses[u].target);
        near[u][1] = grown_by_one(near[u][0]);
    }
    auto bit = [](const Glyph16& g, size_t k, int b) { return (g[k] >> b) & 1; };
    // A stray pixel costs 1 next to the target's ink, 2 two pixels off, 3 farther; one another
    // piece lights anyway costs nothing more.
    return settle_pieces(uses, uses_of, std::move(pieces), max_rounds, keep_below,
                         [&](size_t u, size_t k, int b, bool covered) {
                             return covered ? 0 : 3 - bit(near[u][0], k, b) - bit(near[u][1], k, b);
                         });
}
