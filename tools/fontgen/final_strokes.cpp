/*
 * Moves strokes out of the final pieces and into the part pieces wherever that brings the drawn
 * syllables closer to their targets. Pieces numbered below parts are the parts and the rest are
 * finals; a use overlays one of each and names the target it should match. Pixels are tried one at
 * a time and the pieces changed in place, so later decisions see earlier ones. Rounds repeat until
 * nothing changes or max_rounds is reached.
 */
#include "final_strokes.h"

#include <array>

namespace {

bool lit(const Glyph16& g, size_t k, int b) { return (g[k] >> b) & 1; }

}  // namespace

void give_final_strokes_to_parts(std::vector<Glyph16>& pieces, const std::vector<PieceUse>& uses, int parts,
                                 int max_rounds) {
    std::vector<std::vector<size_t>> uses_of(pieces.size());
    for (size_t u = 0; u < uses.size(); ++u)
        for (int p : {uses[u].piece[0], uses[u].piece[1]})
            if (p >= 0) uses_of[size_t(p)].push_back(u);
    std::vector<std::array<Glyph16, 2>> near(uses.size());
    for (size_t u = 0; u < uses.size(); ++u) {
        near[u][0] = grown_by_one(*uses[u].target);
        near[u][1] = grown_by_one(near[u][0]);
    }
    // What pixel (k, b) of use u costs, lit or not.
    auto cost = [&](size_t u, size_t k, int b, bool on) {
        // A missing target pixel costs 1. A superfluous one costs 1 if both grown copies light it,
        // 2 if one does and 3 if neither does, so stray pixels far from the strokes weigh most.
        if (lit(*uses[u].target, k, b)) return on ? 0 : 1;
        return on ? 3 - int(lit(near[u][0], k, b)) - int(lit(near[u][1], k, b)) : 0;
    };
    auto final_lights = [&](size_t u, size_t k, int b) {
        const int f = uses[u].piece[1];
        return f >= 0 && lit(pieces[size_t(f)], k, b);
    };
    for (int round = 0; round < max_rounds; ++round) {
        bool changed = false;
        for (size_t f = size_t(parts); f < pieces.size(); ++f) {
            if (uses_of[f].empty()) continue;
            std::vector<size_t> touched;
            std::vector<bool> seen(size_t(parts), false);
            for (size_t u : uses_of[f]) {
                const int p = uses[u].piece[0];
                if (p >= 0 && p < parts && !seen[size_t(p)]) seen[size_t(p)] = true, touched.push_back(size_t(p));
            }
            for (size_t k = 0; k < 32; ++k)
                for (int b = 0; b < 8; ++b) {
                    if (!lit(pieces[f], k, b)) continue;
                    // Now, and with the final dark and each part lighting the pixel or not.
                    long now = 0, after = 0;
                    std::vector<size_t> light;
                    // The bit is cleared before the weighing, so final_lights reports other finals
                    // only; the cost as it stands now adds this final back by its number.
                    pieces[f][k] = uint8_t(pieces[f][k] & ~(1 << b));
                    for (size_t p : touched) {
                        const bool part_on = lit(pieces[p], k, b);
                        long on = 0, off = 0;
                        // A part is weighed over all its uses, those with other finals included,
                        // because lighting a pixel in it changes every syllable that shares it.
                        for (size_t u : uses_of[p]) {
                            const bool other = final_lights(u, k, b);
                            now += cost(u, k, b, part_on || other || size_t(uses[u].piece[1]) == f);
                            on += cost(u, k, b, true);
                            off += cost(u, k, b, other);
                        }
                        after += std::min(on, off);
                        // On equal cost the part stays dark.
                        if (on < off) light.push_back(p);
                    }
                    // The change must lower the total cost; on a tie the final gets its pixel back
                    // and the parts stay untouched.
                    if (after < now) {
                        for (size_t p : touched) pieces[p][k] = uint8_t(pieces[p][k] & ~(1 << b));
                        for (size_t p : light) pieces[p][k] = uint8_t(pieces[p][k] | (1 << b));
                        changed = true;
                    } else {
                        pieces[f][k] = uint8_t(pieces[f][k] | (1 << b));
                    }
                }
        }
        if (!changed) break;
    }
}
