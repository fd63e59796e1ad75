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

namespace {

bool lit(const Glyph16& g, int y, int x) {
    return y >= 0 && y < 16 && x >= 0 && x < 16 && (g[size_t(y * 2 + x / 8)] >> (7 - x % 8)) & 1;
}

}  // namespace

Glyph16 stray_pixels(const Glyph16& drawn, const Glyph16& source) {
    Glyph16 missing, out{};
    for (size_t k = 0; k < 32; ++k) missing[k] = uint8_t(source[k] & ~drawn[k]);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (!lit(drawn, y, x) || lit(source, y, x)) continue;
            bool moved = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) moved |= lit(missing, y + dy, x + dx);
            if (!moved) out[size_t(y * 2 + x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
    return out;
}

int stray_strokes(const Glyph16& drawn, const Glyph16& source) {
    Glyph16 left = stray_pixels(drawn, source);
    int runs = 0;
    for (int start = 0; start < 256; ++start) {
        if (!lit(left, start / 16, start % 16)) continue;
        ++runs;
        int stack[256], top = 0;
        stack[top++] = start;
        left[size_t(start / 8)] = uint8_t(left[size_t(start / 8)] & ~(0x80 >> (start % 8)));
        while (top) {
            int p = stack[--top], y = p / 16, x = p % 16;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (lit(left, y + dy, x + dx)) {
                        int q = (y + dy) * 16 + x + dx;
                        left[size_t(q / 8)] = uint8_t(left[size_t(q / 8)] & ~(0x80 >> (q % 8)));
                        stack[top++] = q;
                    }
        }
    }
    return runs;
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
        l.stray_strokes += stray_strokes(drawn[size_t(n)], source.syllable[size_t(n)]);
        l.lost_strokes += stray_strokes(source.syllable[size_t(n)], drawn[size_t(n)]);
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
