#include "legibility.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "fontformat/glyph_layout.h"
#include "driver/glyphs.h"
#include "glyph_index.h"
#include "pieces.h"

std::vector<Glyph16> drawn_syllables(const uint8_t* table) { return drawn_syllables(table, final_set_table.data()); }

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
    GlyphIndex index;
    for (int n = 0; n < SYLLABLES; ++n)
        if (source.present[size_t(n)]) index.add(n, source.syllable[size_t(n)]);
    Legibility l;
    for (int n = 0; n < SYLLABLES; ++n) {
        if (!source.present[size_t(n)]) continue;
        int own = differing_pixels(drawn[size_t(n)], source.syllable[size_t(n)]);
        l.measured++;
        l.wrong_pixels += own;
        l.worst = std::max(l.worst, own);
        bool no_final = n % 28 == 0;
        l.without_final += no_final;
        l.identical += own == 0;
        l.identical_without_final += own == 0 && no_final;
        GlyphIndex::Near rival = index.nearest_within(drawn[size_t(n)], own, n);
        if (rival.id < 0) continue;
        l.misread.push_back({n, rival.id, own, rival.distance});
        l.drawn_alike_in_source += index.nearest_within(source.syllable[size_t(n)], 0, n).id >= 0;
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
