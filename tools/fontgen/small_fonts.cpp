/*
 * Builds fonts as flat byte arrays in which a glyph's place is its only index: 16 bytes per glyph
 * for the 8-pixel fonts, 32 for the symbol font. The 8-pixel builders append glyphs in code order,
 * so a lookup that finds nothing must still yield a blank. The symbol builder starts from a zeroed
 * array and copies each glyph to its numbered slot, so skipped ones stay blank.
 */
#include "small_fonts.h"

#include <cstring>
#include <iconv.h>

#include "fontformat/glyph_layout.h"

namespace {

// What the PC shows for codes 1-31 and 127.
constexpr uint16_t PC_PICTURES[32] = {
    0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Codes 128-147: the frame pieces first, in the order the frame code uses them.
constexpr uint16_t LINE_PIECES[20] = {
    0x250C, 0x2500, 0x2510, 0x2502, 0x2500, 0x2502, 0x2514, 0x2500, 0x2518, 0x251C,
    0x2524, 0x252C, 0x2534, 0x253C, 0x2550, 0x2551, 0x2554, 0x2557, 0x255A, 0x255D,
};

// Falls back from the console font to a narrow Unifont glyph and then to a blank, so callers
// always get 16 bytes to append and later codes keep their offsets.
Glyph8 glyph_of(const ConsoleFont& console, const Unifont& unifont, uint32_t code) {
    if (auto it = console.find(code); it != console.end()) return it->second;
    if (auto g = narrow_unifont(unifont, code)) return *g;
    return Glyph8{};
}

void append(std::vector<uint8_t>& out, const Glyph8& g) { out.insert(out.end(), g.begin(), g.end()); }

// An 8-pixel line glyph on 16 pixels: the middle columns stay one pixel wide and the outer
// ones stretch, so that lines still meet at the centre and run on to both edges.
Glyph16 widen_lines(const Glyph8& g) {
    // Source column for each output column: 3 and 4 are used once, 0 and 7 three times, the rest
    // twice. A row of 0x80 becomes 0xE000.
    static const int FROM[16] = {0, 0, 0, 1, 1, 2, 2, 3, 4, 5, 5, 6, 6, 7, 7, 7};
    Glyph16 out{};
    for (int r = 0; r < 16; ++r) {
        uint16_t row = 0;
        for (int x = 0; x < 16; ++x)
            if ((g[size_t(r)] >> (7 - FROM[x])) & 1) row |= uint16_t(0x8000 >> x);
        out[size_t(2 * r)] = uint8_t(row >> 8), out[size_t(2 * r + 1)] = uint8_t(row);
    }
    return out;
}

// Moves a narrow glyph four pixels right, into columns 4-11: a row of 0xFF becomes 0x0F 0xF0. Wide
// glyphs pass unchanged.
Glyph16 centred(const UnifontGlyph& g) {
    if (g.wide) return g.bits;
    Glyph16 out{};
    for (int r = 0; r < 16; ++r) {
        uint8_t b = g.bits[size_t(2 * r)];
        out[size_t(2 * r)] = uint8_t(b >> 4), out[size_t(2 * r + 1)] = uint8_t(b << 4);
    }
    return out;
}

}  // namespace

std::vector<uint8_t> build_english_font(const ConsoleFont& console, const Unifont& unifont, bool full) {
    std::vector<uint8_t> out;
    for (uint32_t c = 0; c < 128; ++c) {
        uint32_t u = c < 32 ? PC_PICTURES[c] : c == 127 ? 0x2302 : c;
        // Only code 0 maps to 0 here, and it is drawn blank.
        append(out, u ? glyph_of(console, unifont, u) : Glyph8{});
    }
    // Codes 128-159 are control codes in Latin-1; their blanks keep code 160 at offset 160 * 16.
    if (full)
        for (uint32_t c = 128; c < 256; ++c) append(out, c < 0xA0 ? Glyph8{} : glyph_of(console, unifont, c));
    return out;
}

std::vector<uint8_t> build_line_glyphs(const ConsoleFont& console, const Unifont& unifont) {
    std::vector<uint8_t> out;
    for (uint16_t u : LINE_PIECES) append(out, glyph_of(console, unifont, u));
    return out;
}

uint32_t ks_position_unicode(int row, int col) {
    // Naming the byte order keeps a byte order mark out of the output, which would upset the
    // length test below.
    iconv_t cd = iconv_open("UTF-32LE", "EUC-KR");
    if (cd == iconv_t(-1)) return 0;
    char in[2] = {char(0xA0 + row), char(0xA0 + col)};
    unsigned char outb[8] = {};
    char *ip = in, *op = reinterpret_cast<char*>(outb);
    size_t il = 2, ol = sizeof outb;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // Exactly four of the eight output bytes must be used, meaning one code point.
    if (r == size_t(-1) || ol != 4) return 0;
    return uint32_t(outb[0]) | uint32_t(outb[1]) << 8 | uint32_t(outb[2]) << 16 | uint32_t(outb[3]) << 24;
}

std::vector<uint8_t> build_symbol_font(const Unifont& unifont, int& missing) {
    std::vector<uint8_t> out(size_t(SYMBOL_GLYPHS) * 32, 0);
    missing = 0;
    auto put = [&](int glyph, const Glyph16& g) { std::memcpy(out.data() + glyph * 32, g.data(), 32); };
    for (int n = 0; n < SYMBOL_PAGE0_GLYPHS; ++n)
        if (auto g = narrow_unifont(unifont, 0x2500 + uint32_t(n))) put(symbol_glyph_number(0xD4, uint8_t(0x80 + n)), widen_lines(*g));
    for (int row = 1; row <= SYMBOL_KS_ROWS; ++row)
        for (int col = 1; col <= 94; ++col) {
            int pair = (row - 1) / 2;
            uint8_t lead = uint8_t(0xD9 + pair);
            // Two rows share a lead byte: rows 1 and 2 both get 0xD9. The odd row takes trails
            // 0x31-0x7E and, from column 79, 0x91-0xA0; the even row takes 0xA1-0xFE.
            uint8_t trail = row % 2 ? uint8_t(col <= 78 ? 0x30 + col : 0x91 + col - 79) : uint8_t(0xA0 + col);
            int glyph = symbol_glyph_number(lead, trail);
            if (glyph < 0) continue;
            uint32_t u = ks_position_unicode(row, col);
            auto it = unifont.find(u);
            if (it == unifont.end()) {
                ++missing;
                continue;
            }
            // Box drawing runs through both edges, so that the key box's lines join; other
            // narrow symbols sit in the middle of their two cells.
            bool box_drawing = u >= 0x2500 && u <= 0x257F && !it->second.wide;
            if (box_drawing) {
                if (auto g = narrow_unifont(unifont, u)) put(glyph, widen_lines(*g));
            } else {
                put(glyph, centred(it->second));
            }
        }
    return out;
}
