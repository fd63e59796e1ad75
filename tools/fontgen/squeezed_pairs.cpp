#include "squeezed_pairs.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace {

// At most this many rows of the whole glyph go into one row of the squeezed glyph: the part
// of a vertical vowel over a final holds some eleven of sixteen rows.
constexpr int MOST_PER_ROW = 3;

uint16_t row_of(const Glyph16& g, int y) { return uint16_t(g[size_t(2 * y)] << 8 | g[size_t(2 * y + 1)]); }

}  // namespace

// Dynamic programming over (rows of the part filled, rows of the whole glyph used). The
// columns stay as they are: a squeeze learned across them from a dozen pairs moved the
// strokes of initials it had not seen (Gulim's ㅆ over ㅛ came apart into dots).
Squeeze learn_squeeze(const std::vector<std::pair<const Glyph16*, const Glyph16*>>& examples) {
    constexpr long NONE = std::numeric_limits<long>::max();
    // cost[r][s][n]: row r of the part drawn from rows s .. s + n - 1.
    long cost[16][17][MOST_PER_ROW + 1];
    for (int r = 0; r < 16; ++r)
        for (int s = 0; s <= 16; ++s)
            for (int n = 0; n <= MOST_PER_ROW; ++n) {
                cost[r][s][n] = NONE;
                if (s + n > 16) continue;
                long c = 0;
                for (const auto& [whole, part] : examples) {
                    uint16_t ored = 0;
                    for (int k = s; k < s + n; ++k) ored = uint16_t(ored | row_of(*whole, k));
                    c += std::popcount(unsigned(ored ^ row_of(*part, r)));
                }
                cost[r][s][n] = c;
            }
    long best[17][17];
    int came_from[17][17] = {};
    for (auto& row : best)
        for (long& b : row) b = NONE;
    best[0][0] = 0;
    for (int r = 0; r < 16; ++r)
        for (int s = 0; s <= 16; ++s) {
            if (best[r][s] == NONE) continue;
            for (int n = 0; n <= MOST_PER_ROW && s + n <= 16; ++n)
                if (long c = best[r][s] + cost[r][s][n]; c < best[r + 1][s + n]) best[r + 1][s + n] = c, came_from[r + 1][s + n] = s;
        }
    Squeeze sq;
    for (int r = 16, s = 16; r > 0; --r) sq.to[size_t(r - 1)] = s, s = came_from[r][s], sq.from[size_t(r - 1)] = s;
    return sq;
}

Glyph16 squeezed(const Glyph16& whole, const Squeeze& squeeze) {
    Glyph16 out{};
    for (int r = 0; r < 16; ++r) {
        uint16_t row = 0;
        for (int s = squeeze.from[size_t(r)]; s < squeeze.to[size_t(r)]; ++s) row = uint16_t(row | row_of(whole, s));
        out[size_t(2 * r)] = uint8_t(row >> 8), out[size_t(2 * r + 1)] = uint8_t(row);
    }
    return out;
}
