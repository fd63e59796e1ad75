/*
 * Judges a finished Korean font table by what the driver would show from it. The table is drawn
 * out into a glyph for each syllable number, and measure_legibility compares those drawings with
 * the source's, counting wrong pixels, stray and lost strokes, and drawings that lie as near to
 * another syllable as to their own. Absent source syllables are neither measured nor offered as
 * rivals. The reading distance is an optional second measure that also weighs how far a wrong
 * pixel lies from the other glyph. more_legible then ranks two results, and the text functions
 * print the misreadings.
 */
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
    // The loops fill every slot, 19 * 21 * 28 = 11172, whether or not the source draws that
    // syllable.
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

// Coordinates off the glyph count as unlit, so callers can probe neighbours at the edges without
// checks. Bit 7 is the leftmost pixel: y 3, x 10 is byte 7, shifted by 5.
bool lit(const Glyph16& g, int y, int x) {
    return y >= 0 && y < 16 && x >= 0 && x < 16 && (g[size_t(y * 2 + x / 8)] >> (7 - x % 8)) & 1;
}

}  // namespace

// An extra pixel touching a missing source pixel, diagonals included, counts as moved, not stray.
// A one-pixel-wide upright shifted one column leaves nothing; shifted two columns, it is stray
// throughout.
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

// Counts the groups of stray pixels joined by sides or corners, by flood fill. Swapping the
// arguments counts lost strokes instead.
int stray_strokes(const Glyph16& drawn, const Glyph16& source) {
    Glyph16 left = stray_pixels(drawn, source);
    int runs = 0;
    for (int start = 0; start < 256; ++start) {
        if (!lit(left, start / 16, start % 16)) continue;
        ++runs;
        // Pixels are cleared before they are pushed, so none enters twice and 256 places are
        // enough.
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

namespace {

struct Bits256 {
    uint64_t w[4];
};

// Byte order within the words does not matter: they are only masked against each other and
// counted.
Bits256 bits_of(const Glyph16& g) {
    Bits256 b;
    std::memcpy(b.w, g.data(), 32);
    return b;
}

// The pixels within one pixel (8 neighbours) of a lit one. Rows are 16 bits; in memory each
// row is two bytes, left byte first, so the shifts work on rows taken out whole.
Glyph16 grown(const Glyph16& g) {
    uint16_t row[16], out[16];
    for (int y = 0; y < 16; ++y) row[y] = uint16_t(g[size_t(2 * y)] << 8 | g[size_t(2 * y + 1)]);
    for (int y = 0; y < 16; ++y) {
        uint16_t r = row[y];
        if (y > 0) r |= row[y - 1];
        if (y < 15) r |= row[y + 1];
        // r already holds the rows above and below, so the sideways shifts reach the diagonals
        // too. The cast drops what leaves the left edge, keeping it out of the next row.
        out[y] = uint16_t(r | r << 1 | r >> 1);
    }
    Glyph16 o;
    for (int y = 0; y < 16; ++y) o[size_t(2 * y)] = uint8_t(out[y] >> 8), o[size_t(2 * y + 1)] = uint8_t(out[y]);
    return o;
}

int bits_in(const Bits256& b) { return count_bits(b.w[0]) + count_bits(b.w[1]) + count_bits(b.w[2]) + count_bits(b.w[3]); }

// A glyph with the pixels within one and within two pixels of it.
struct Surround {
    Bits256 lit, near1, near2;
};

Surround surround_of(const Glyph16& g) {
    Glyph16 one = grown(g);
    return {bits_of(g), bits_of(one), bits_of(grown(one))};
}

// The pixels of a not in b, weighted by their distance to b.
int one_way(const Surround& a, const Surround& b) {
    Bits256 extra, far1, far2;
    for (int k = 0; k < 4; ++k) {
        extra.w[k] = a.lit.w[k] & ~b.lit.w[k];
        far1.w[k] = extra.w[k] & ~b.near1.w[k];
        far2.w[k] = extra.w[k] & ~b.near2.w[k];
    }
    // An extra pixel costs 1 beside a lit pixel of b, 2 at two pixels away and 3 beyond, since the
    // farther ones are counted again.
    return bits_in(extra) + bits_in(far1) + bits_in(far2);
}

// Each differing pixel costs at least 1, so this is never below the differing pixel count; the
// search in measure_legibility relies on that.
int reading_distance(const Surround& a, const Surround& b) { return one_way(a, b) + one_way(b, a); }

}  // namespace

int reading_distance(const Glyph16& a, const Glyph16& b) { return reading_distance(surround_of(a), surround_of(b)); }

Legibility measure_legibility(const std::vector<Glyph16>& drawn, const KoreanSource& source, bool with_reading) {
    GlyphIndex index;
    std::vector<Surround> around(SYLLABLES);
    for (int n = 0; n < SYLLABLES; ++n)
        if (source.present[size_t(n)]) index.add(n, source.syllable[size_t(n)]), around[size_t(n)] = with_reading ? surround_of(source.syllable[size_t(n)]) : Surround{};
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
        if (with_reading) {
            const Surround drawing = surround_of(drawn[size_t(n)]);
            const int own_reading = reading_distance(drawing, around[size_t(n)]);
            l.reading_distance_sum += own_reading;
            // A rival as near by the reading distance lies within as many differing pixels.
            for (const GlyphIndex::Near& r : index.within(drawn[size_t(n)], own_reading, n))
                if (reading_distance(drawing, around[size_t(r.id)]) <= own_reading) {
                    l.misread_by_reading++;
                    break;
                }
        }
        // A tie counts as a misreading. Even a perfect drawing (own 0) has a rival if the source
        // draws another syllable identically, which the last count records.
        GlyphIndex::Near rival = index.nearest_within(drawn[size_t(n)], own, n);
        if (rival.id < 0) continue;
        l.misread.push_back({n, rival.id, own, rival.distance});
        l.drawn_alike_in_source += index.nearest_within(source.syllable[size_t(n)], 0, n).id >= 0;
    }
    return l;
}

// Fewer misreadings win whatever the pixels: 3 with 900 wrong pixels beat 4 with 100. Equal
// results give false both ways.
bool more_legible(const Legibility& a, const Legibility& b) {
    if (a.misread.size() != b.misread.size()) return a.misread.size() < b.misread.size();
    return a.wrong_pixels < b.wrong_pixels;
}

// Syllables run from U+AC00 to U+D7A3, so three bytes always fit; n 0 gives EA B0 80.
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
