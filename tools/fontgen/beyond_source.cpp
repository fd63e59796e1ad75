/*
 * Scores how a composed font draws the syllables its source lacks, with a reference font as the
 * yardstick. measure_beyond_source walks every initial, vowel and final. A syllable the source has
 * is measured in the source's own drawing, as a baseline; a missing one is measured as drawn, and
 * its pair and final glyphs from the file are also checked for clumps. Glyphs are 32 bytes, two to
 * a row, with the leftmost pixel in the high bit.
 */
#include "beyond_source.h"

#include <algorithm>
#include <cstring>

#include "fontformat/glyph_layout.h"
#include "legibility.h"

namespace {

Glyph16 glyph_at(const std::vector<uint8_t>& file, uint32_t glyph) {
    Glyph16 g{};
    std::memcpy(g.data(), file.data() + size_t(glyph) * GLYPH_BYTES, GLYPH_BYTES);
    return g;
}

}  // namespace

std::array<Glyph16, 3> reference_jamo(const KoreanSource& reference, int n) {
    // Undoes n = (i * 21 + v) * 28 + f, all counted from 0, with f 0 for no final: 10000 gives i
    // 17, v 0, f 4.
    const int i = n / 588, v = n / 28 % 21, f = n % 28;
    Glyph16 part, vowel_final;
    part.fill(0xFF);
    vowel_final.fill(0xFF);
    // ANDing over all 27 finals leaves only what they share, the initial and vowel. The loop below
    // does the same over the initials, leaving vowel and final.
    for (int c = 1; c < 28; ++c)
        for (size_t k = 0; k < 32; ++k) part[k] &= reference.syllable[size_t((i * 21 + v) * 28 + c)][k];
    for (int a = 0; a < 19; ++a)
        for (size_t k = 0; k < 32; ++k) vowel_final[k] &= reference.syllable[size_t((a * 21 + v) * 28 + f)][k];
    const Glyph16& whole = reference.syllable[size_t(n)];
    std::array<Glyph16, 3> jamo{};
    for (size_t k = 0; k < 32; ++k) {
        jamo[0][k] = uint8_t(whole[k] & ~vowel_final[k]);
        jamo[2][k] = f ? uint8_t(whole[k] & ~part[k]) : 0;
        // The vowel is whatever neither of the others claimed, so no lit pixel of the syllable is
        // dropped.
        jamo[1][k] = uint8_t(whole[k] & ~jamo[0][k] & ~jamo[2][k]);
    }
    return jamo;
}

bool jamo_lost(const Glyph16& jamo, const Glyph16& drawn) {
    auto lit = [](const Glyph16& g, int y, int x) {
        return y >= 0 && y < 16 && x >= 0 && x < 16 && (g[size_t(y * 2 + x / 8)] >> (7 - x % 8)) & 1;
    };
    int all = 0, near = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (!lit(jamo, y, x)) continue;
            ++all;
            bool ink = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) ink = ink || lit(drawn, y + dy, x + dx);
            near += ink;
        }
    // Of 7 pixels, 3 with ink near mean lost and 4 do not. An empty final has no pixels and so
    // never counts as lost.
    return all >= 3 && 2 * near < all;
}

int clumped_pixels(const Glyph16& pair, const Glyph16& final, const std::vector<const Glyph16*>& vouching) {
    int n = 0;
    for (size_t k = 0; k < 32; ++k) {
        uint8_t both = pair[k] & final[k];
        for (const Glyph16* g : vouching) both = uint8_t(both & ~(*g)[k]);
        // b & (b - 1) clears the lowest set bit, so the loop runs once per lit pixel.
        for (uint8_t b = both; b; b = uint8_t(b & (b - 1))) ++n;
    }
    return n;
}

BeyondSource measure_beyond_source(const std::vector<uint8_t>& file, const std::vector<Glyph16>& drawn,
                                   const KoreanSource& source, const KoreanSource& reference, size_t worst) {
    BeyondSource b;
    // A source with every syllable, or a file of another size, returns all zeros.
    if (source.present_count() == SYLLABLES || file.size() != GLYPH_TABLE_FONT) return b;
    const FinalSets sets = driver_final_sets();
    std::vector<BeyondSourceSyllable> all;
    // Initials and vowels count from 1 here, unlike in reference_jamo, which gets the syllable
    // number instead.
    for (int i = 1; i < 20; ++i)
        for (int v = 1; v < 22; ++v) {
            std::vector<const Glyph16*> of_pair;
            for (int f = 1; f < 28; ++f)
                if (source.present[size_t(syllable_number(i, v, f))])
                    of_pair.push_back(&source.syllable[size_t(syllable_number(i, v, f))]);
            // Each initial takes 22 slots while v runs from 1 to 21, hence the v without a - 1.
            const Glyph16 pair = glyph_at(file, COMPOSED_BLOCK2_GLYPH + uint32_t((i - 1) * 22 + v));
            for (int f = 0; f < 28; ++f) {
                const int n = syllable_number(i, v, f);
                const Glyph16& ref = reference.syllable[size_t(n)];
                const std::array<Glyph16, 3> jamo = reference_jamo(reference, n);
                if (source.present[size_t(n)]) {
                    for (int p = 0; p < 3; ++p) b.own_jamo_lost[p] += jamo_lost(jamo[size_t(p)], source.syllable[size_t(n)]);
                    b.own++;
                    b.own_added += stray_strokes(source.syllable[size_t(n)], ref);
                    b.own_lost += stray_strokes(ref, source.syllable[size_t(n)]);
                    continue;
                }
                BeyondSourceSyllable s{n, stray_strokes(drawn[size_t(n)], ref), stray_strokes(ref, drawn[size_t(n)]), 0};
                if (f) {
                    const uint32_t set = final_set_of(sets, v, f) == 3 ? 1 : 0;
                    const Glyph16 fin = glyph_at(file, COMPOSED_FIRST_FINALS_GLYPH + set * TABLE_FINAL_SET_GLYPHS + uint32_t(f - 1));
                    // A copy, because of_pair serves every final of this pair, while the syllables
                    // added below belong to this final alone.
                    std::vector<const Glyph16*> vouching = of_pair;
                    for (int j = 1; j < 20; ++j)
                        if (source.present[size_t(syllable_number(j, v, f))])
                            vouching.push_back(&source.syllable[size_t(syllable_number(j, v, f))]);
                    s.clumped = clumped_pixels(pair, fin, vouching);
                }
                for (int p = 0; p < 3; ++p) b.jamo_lost[p] += jamo_lost(jamo[size_t(p)], drawn[size_t(n)]);
                b.syllables++;
                b.added += s.added;
                b.lost += s.lost;
                b.clumped_pixels += s.clumped;
                b.clumped_syllables += s.clumped > 0;
                all.push_back(s);
            }
        }
    // Ties in both score and clumps keep syllable order, so the list comes out the same on each
    // run.
    std::stable_sort(all.begin(), all.end(), [](const BeyondSourceSyllable& a, const BeyondSourceSyllable& c) {
        if (a.score() != c.score()) return a.score() > c.score();
        return a.clumped > c.clumped;
    });
    // The totals were summed in the loop, so cutting the list does not change them.
    all.resize(std::min(all.size(), worst));
    b.worst = all;
    return b;
}

std::string beyond_source_worst_text(const BeyondSource& b) {
    std::string s;
    for (const BeyondSourceSyllable& w : b.worst) {
        if (!s.empty()) s += ' ';
        s += syllable_utf8(w.syllable) + " (+" + std::to_string(w.added) + " -" + std::to_string(w.lost);
        if (w.clumped) s += ", " + std::to_string(w.clumped) + " clumped";
        s += ")";
    }
    return s;
}
