#include "legibility.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "driver/glyph_layout.h"
#include "driver/glyphs.h"
#include "pieces.h"

namespace {

using Packed = std::array<uint64_t, 4>;

Packed packed(const Glyph16& g) {
    Packed p;
    std::memcpy(p.data(), g.data(), 32);
    return p;
}

int distance(const Packed& a, const Packed& b) {
    return count_bits(a[0] ^ b[0]) + count_bits(a[1] ^ b[1]) + count_bits(a[2] ^ b[2]) + count_bits(a[3] ^ b[3]);
}

}  // namespace

std::vector<Glyph16> drawn_syllables(const uint8_t* table) { return drawn_syllables(table, final_set_for_vowel); }

std::vector<Glyph16> drawn_syllables(const uint8_t* table, const uint8_t* final_sets) {
    std::vector<Glyph16> drawn(SYLLABLES);
    for (int i = 1; i < 20; ++i)
        for (int v = 1; v < 22; ++v)
            for (int f = 0; f < 28; ++f) {
                uint16_t johab = johab_of_jamo(i, v, f);
                // The driver takes the code with its first byte in the low 8 bits.
                hangul_glyph_from_table(table, uint16_t(johab >> 8 | (johab & 0xFF) << 8),
                                        drawn[size_t(syllable_number(i, v, f))].data(), final_sets);
            }
    return drawn;
}

Legibility measure_legibility(const std::vector<Glyph16>& drawn, const KoreanSource& source) {
    // Candidates in order of their number of lit pixels: two glyphs differ in at least as
    // many pixels as their counts differ, so only a band of them needs looking at.
    struct Candidate {
        int ink, syllable;
        Packed glyph;
    };
    std::vector<Candidate> candidates;
    std::map<Packed, std::vector<int>> same_glyph;  // a drawing identical to its own source can
                                                    // only be misread where the source repeats it
    for (int n = 0; n < SYLLABLES; ++n)
        if (source.present[size_t(n)]) {
            Packed g = packed(source.syllable[size_t(n)]);
            candidates.push_back({distance(g, Packed{}), n, g});
            same_glyph[g].push_back(n);
        }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.ink < b.ink; });
    Legibility l;
    for (int n = 0; n < SYLLABLES; ++n) {
        if (!source.present[size_t(n)]) continue;
        Packed d = packed(drawn[size_t(n)]);
        int own = distance(d, packed(source.syllable[size_t(n)]));
        l.measured++;
        l.wrong_pixels += own;
        l.worst = std::max(l.worst, own);
        bool no_final = n % 28 == 0;
        l.without_final += no_final;
        l.identical += own == 0;
        l.identical_without_final += own == 0 && no_final;
        Misreading m{n, -1, own, own + 1};
        if (own == 0) {
            for (int other : same_glyph[d])
                if (other != n) m.read_as = other, m.other_distance = 0;
        } else {
            int ink = distance(d, Packed{});
            auto first = std::lower_bound(candidates.begin(), candidates.end(), ink - own,
                                          [](const Candidate& c, int value) { return c.ink < value; });
            for (auto c = first; c != candidates.end() && c->ink <= ink + own; ++c) {
                if (c->syllable == n) continue;
                int dist = distance(d, c->glyph);
                // The nearest, and of equally near ones the first in syllable order.
                if (dist < m.other_distance || (dist == m.other_distance && c->syllable < m.read_as))
                    m.read_as = c->syllable, m.other_distance = dist;
            }
        }
        if (m.read_as >= 0) l.misread.push_back(m);
    }
    return l;
}

bool more_legible(const Legibility& a, const Legibility& b) {
    if (a.misread.size() != b.misread.size()) return a.misread.size() < b.misread.size();
    return a.wrong_pixels < b.wrong_pixels;
}

std::string syllable_utf8(int n) {
    uint32_t c = 0xAC00 + uint32_t(n);
    return {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
}

std::string misreadings_text(const std::vector<Misreading>& misread) {
    std::string s;
    for (const Misreading& m : misread) {
        if (!s.empty()) s += ' ';
        s += syllable_utf8(m.syllable) + ">" + syllable_utf8(m.read_as);
    }
    return s;
}
