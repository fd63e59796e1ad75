#include "lost_strokes.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace {

bool lit(const Glyph16& g, int y, int x) { return (g[size_t(2 * y + x / 8)] >> (7 - x % 8)) & 1; }

void light(Glyph16& g, int y, int x) { g[size_t(2 * y + x / 8)] = uint8_t(g[size_t(2 * y + x / 8)] | 1 << (7 - x % 8)); }

// The pixels a lit one touches by an edge, the lit ones included: a pixel left out beside the
// drawing's ink counts as a stroke moved only if the ink is beside it in its row or column,
// so one dot does not stand in for a whole stroke (a diagonal neighbour would let one pixel
// of a three-pixel tick do for all three).
Glyph16 grown_by_edge(const Glyph16& g) {
    Glyph16 out{};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (lit(g, y, x) || (y > 0 && lit(g, y - 1, x)) || (y < 15 && lit(g, y + 1, x)) ||
                (x > 0 && lit(g, y, x - 1)) || (x < 15 && lit(g, y, x + 1)))
                light(out, y, x);
    return out;
}

}  // namespace

void restore_lost_strokes(std::vector<Glyph16>& pieces, const std::vector<PieceUse>& uses, int first, int end,
                          int lost_cost, int max_rounds) {
    std::vector<std::vector<size_t>> uses_of(pieces.size());
    for (size_t u = 0; u < uses.size(); ++u)
        for (int p : uses[u].piece)
            if (p >= 0) uses_of[size_t(p)].push_back(u);
    std::vector<std::array<Glyph16, 2>> near(uses.size());
    for (size_t u = 0; u < uses.size(); ++u) {
        near[u][0] = grown_by_one(*uses[u].target);
        near[u][1] = grown_by_one(near[u][0]);
    }
    for (int round = 0; round < max_rounds; ++round) {
        bool changed = false;
        for (size_t p = size_t(first); p < size_t(end); ++p) {
            if (uses_of[p].empty()) continue;
            for (;;) {
                // What lighting each pixel of this piece would change, summed over its uses.
                long delta[16][16] = {};
                for (size_t u : uses_of[p]) {
                    const Glyph16& t = *uses[u].target;
                    const Glyph16 drawn = drawn_use(pieces, uses[u]);
                    const Glyph16 drawn_near = grown_by_edge(drawn);
                    for (int y = 0; y < 16; ++y)
                        for (int x = 0; x < 16; ++x) {
                            if (lit(drawn, y, x)) continue;
                            long d = 0;
                            if (lit(t, y, x))
                                d -= lit(drawn_near, y, x) ? 1 : lost_cost;
                            else
                                d += 3 - int(lit(near[u][0], y, x)) - int(lit(near[u][1], y, x));
                            // Target pixels around it that had no ink near them now have some.
                            for (int dy = -1; dy <= 1; ++dy)
                                for (int dx = -1; dx <= 1; ++dx) {
                                    const int yy = y + dy, xx = x + dx;
                                    if ((dy == 0) == (dx == 0) || yy < 0 || yy > 15 || xx < 0 || xx > 15) continue;
                                    if (lit(t, yy, xx) && !lit(drawn_near, yy, xx)) d -= lost_cost - 1;
                                }
                            delta[y][x] += d;
                        }
                }
                int by = -1, bx = -1;
                long best = 0;
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x)
                        if (!lit(pieces[p], y, x) && delta[y][x] < best) best = delta[y][x], by = y, bx = x;
                if (by < 0) break;
                light(pieces[p], by, bx);
                changed = true;
            }
        }
        if (!changed) break;
    }
}

namespace {

int lit_in_row(const Glyph16& g, int y) { return count_bits(uint64_t(g[size_t(2 * y)]) << 8 | g[size_t(2 * y + 1)]); }

// A syllable's bar: its fullest row between rows 4 and 10 with at least min_bar pixels, -1 if none.
int bar_row(const Glyph16& g, int min_bar) {
    int row = -1, most = min_bar - 1;
    for (int y = 4; y <= 10; ++y)
        if (lit_in_row(g, y) > most) most = lit_in_row(g, y), row = y;
    return row;
}

}  // namespace

void restore_moved_bars(std::vector<Glyph16>& pieces, const std::vector<PieceUse>& uses, const std::vector<int>& parts,
                        int min_bar) {
    for (int p : parts) {
        Glyph16& part = pieces[size_t(p)];
        std::vector<std::pair<const Glyph16*, int>> bars;
        int syllables_at[16] = {};
        for (const PieceUse& u : uses) {
            if (u.piece[0] != p && u.piece[1] != p && u.piece[2] != p) continue;
            const int row = bar_row(*u.target, min_bar);
            bars.push_back({u.target, row});
            if (row >= 0) ++syllables_at[row];
        }
        // The row the part keeps: of the rows its syllables draw the bar in, the one where the
        // part has most of it (the fit's choice), then the one most syllables draw it in.
        int bar = -1;
        for (int y = 4; y <= 10; ++y)
            if (syllables_at[y] &&
                (bar < 0 || lit_in_row(part, y) > lit_in_row(part, bar) ||
                 (lit_in_row(part, y) == lit_in_row(part, bar) && syllables_at[y] > syllables_at[bar])))
                bar = y;
        if (bar < 0) continue;
        int votes[16] = {};
        for (const auto& [target, row] : bars)
            if (row >= 0 && std::abs(row - bar) <= 1)
                for (int x = 0; x < 16; ++x) votes[x] += lit(*target, row, x);
        for (int x = 0; x < 16; ++x)
            if (2 * votes[x] >= int(bars.size())) light(part, bar, x);
        // What is left of the bar in the rows beside it, where fewer than half of the
        // syllables have ink, goes: dots over and under the whole bar.
        for (int y = bar - 1; y <= bar + 1; y += 2)
            for (int x = 0; x < 16; ++x) {
                if (!lit(part, y, x) || !lit(part, bar, x)) continue;
                int inked = 0;
                for (const auto& b : bars) inked += lit(*b.first, y, x);
                if (2 * inked < int(bars.size())) part[size_t(2 * y + x / 8)] &= uint8_t(~(1 << (7 - x % 8)));
            }
    }
}
