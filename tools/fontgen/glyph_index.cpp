#include "glyph_index.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "pieces.h"

std::array<uint8_t, 4> quarter_pixels(const Glyph16& g) {
    std::array<uint8_t, 4> q{};
    for (size_t k = 0; k < 4; ++k) {
        uint64_t w;
        std::memcpy(&w, g.data() + 8 * k, 8);
        q[k] = uint8_t(count_bits(w));
    }
    return q;
}

void GlyphIndex::add(int id, const Glyph16& glyph) {
    Entry e{id, glyph, quarter_pixels(glyph)};
    files_[size_t((e.quarters[0] + e.quarters[1]) * 129 + e.quarters[2] + e.quarters[3])].push_back(int(entries_.size()));
    entries_.push_back(e);
}

template <class Each>
void GlyphIndex::visit(const Glyph16& g, int r, Each each) const {
    std::array<uint8_t, 4> q = quarter_pixels(g);
    int upper = q[0] + q[1], lower = q[2] + q[3];
    for (int du = -r; du <= r; ++du) {
        int u = upper + du;
        if (u < 0 || u > 128) continue;
        int rest = r - std::abs(du);
        for (int l = std::max(0, lower - rest); l <= std::min(128, lower + rest); ++l)
            for (int index : files_[size_t(u * 129 + l)]) {
                const Entry& e = entries_[size_t(index)];
                int bound = 0;
                for (size_t k = 0; k < 4; ++k) bound += std::abs(int(e.quarters[k]) - int(q[k]));
                if (bound > r) continue;
                int d = differing_pixels(g, e.glyph);
                if (d <= r) each(e, d);
            }
    }
}

std::vector<GlyphIndex::Near> GlyphIndex::within(const Glyph16& g, int r, int skip) const {
    std::vector<Near> out;
    visit(g, r, [&](const Entry& e, int d) {
        if (e.id != skip) out.push_back({e.id, d});
    });
    return out;
}

GlyphIndex::Near GlyphIndex::nearest_within(const Glyph16& g, int r, int skip) const {
    Near best{-1, INT_MAX};
    visit(g, r, [&](const Entry& e, int d) {
        if (e.id != skip && (d < best.distance || (d == best.distance && e.id < best.id))) best = {e.id, d};
    });
    return best;
}
