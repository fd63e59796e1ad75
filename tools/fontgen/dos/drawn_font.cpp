/*
 * Turns the bytes of a DOS font into glyphs listed under Unicode code points, either as the
 * characters the driver draws from them or as the cells lying in the file. drawn_glyphs gathers
 * characters in a Collector, which keeps the first glyph offered for a code point, so the order of
 * the drawing loops decides which code supplies it. Korean files are unpacked into a local table,
 * while the smaller fonts go through far memory, which is reset before and after, so a caller
 * cannot count on what it had allocated there. Both paths index the bytes by the form's layout and
 * expect the full length of that form.
 */
#include "dos/drawn_font.h"

#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <set>

#include "driver/glyphs.h"
#include "driver/terminal/cell_reader.h"
#include "driverformat/font_buffers.h"
#include "fontformat/glyph_layout.h"
#include "fontformat/hangul_table.h"
#include "platform/far_memory.h"

namespace {

// What the PC shows for codes 1-31 (code 127 is ⌂).
constexpr uint16_t PC_PICTURES[32] = {
    0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

class JohabNames {
public:
    JohabNames() : cd_(iconv_open("UTF-32LE", "JOHAB")) {}
    ~JohabNames() {
        if (cd_ != iconv_t(-1)) iconv_close(cd_);
    }
    // For example 0x8861 goes in as the bytes 88 61 and comes out as 00 AC 00 00, which is U+AC00.
    // A single byte is read from in + 1, where the low half of the code lies.
    uint32_t operator()(uint16_t johab, bool two_bytes) const {
        if (cd_ == iconv_t(-1)) return 0;
        char in[2] = {char(two_bytes ? johab >> 8 : johab), char(johab)};
        unsigned char out[8];
        char *ip = two_bytes ? in : in + 1, *op = reinterpret_cast<char*>(out);
        size_t il = two_bytes ? 2 : 1, ol = sizeof out;
        // The descriptor is reused, so its state is reset first; a conversion that failed earlier
        // cannot affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Success means that the whole input was used and exactly one 4-byte character came out,
        // leaving 4 of the 8 output bytes. Anything else gives 0, which Collector::add drops.
        if (iconv(cd_, &ip, &il, &op, &ol) == size_t(-1) || il || ol != 4) return 0;
        return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
    }

private:
    iconv_t cd_;
};

// Decodes one character of up to three bytes: E2 94 80 gives 0x2000 | 0x500 | 0 = U+2500. Empty or
// longer strings give 0, so they never become a glyph.
uint32_t utf8_code_point(const std::string& s) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(s.data());
    if (s.size() == 1) return b[0];
    if (s.size() == 2) return uint32_t(b[0] & 0x1F) << 6 | (b[1] & 0x3F);
    if (s.size() == 3) return uint32_t(b[0] & 0x0F) << 12 | uint32_t(b[1] & 0x3F) << 6 | (b[2] & 0x3F);
    return 0;
}

struct Collector {
    std::vector<NamedGlyph> out;
    std::set<uint32_t> seen;
    void add(uint32_t code, bool wide, const uint8_t* bits) {
        // The first glyph of a code point wins. In a 4,096-byte English font codes 20 and 21
        // already draw U+00B6 and U+00A7, so the upper-half cells of those two characters are not
        // listed.
        if (!code || !seen.insert(code).second) return;
        NamedGlyph g;
        g.code = code, g.wide = wide, g.name = glyph_name_of(code);
        if (wide) std::memcpy(g.bits.data(), bits, 32);
        else
            for (size_t r = 0; r < 16; ++r) g.bits[2 * r] = bits[r];
        out.push_back(g);
    }
};

void korean(const std::vector<uint8_t>& bytes, Collector& c, const JohabNames& names) {
    std::vector<uint8_t> table(HANGUL_TABLE_BYTES);
    hangul_table_of_font_file(bytes.data(), bytes.size(), table.data());
    auto draw = [&](int i, int v, int f) {
        uint16_t johab = johab_of_jamo(i, v, f);
        uint8_t glyph[32];
        // The driver takes a two-byte code with its first byte in the low 8 bits.
        hangul_glyph_from_table(table.data(), uint16_t(johab >> 8 | (johab & 0xFF) << 8), glyph);
        c.add(names(johab, true), true, glyph);
    };
    // Index 0 is the fill, meaning no jamo in that place; an initial and a vowel are required here
    // but a final is not, giving 19 x 21 x 28 = 11,172 syllables.
    for (int i = 1; i < 20; ++i)
        for (int v = 1; v < 22; ++v)
            for (int f = 0; f < 28; ++f) draw(i, v, f);
    for (int i = 1; i < 20; ++i) draw(i, 0, 0);
    for (int v = 1; v < 22; ++v) draw(0, v, 0);
    for (int f = 1; f < 28; ++f) draw(0, 0, f);
}

// The English, line and symbol fonts drawn from buffers in far memory, as the program's
// loaders leave them.
void small_font(const DosForm& form, const std::vector<uint8_t>& bytes, Collector& c, const JohabNames& names) {
    far_memory_reset();
    FontBuffers fonts{far_alloc(HANGUL_GLYPH_TABLE_SIZE), far_alloc(ENGLISH_FONT_BUFFER_SIZE), far_alloc(SYMBOL_FONT_BUFFER_SIZE)};
    std::memset(far_bytes(fonts.english_font, ENGLISH_FONT_BUFFER_SIZE), 0, ENGLISH_FONT_BUFFER_SIZE);
    std::memset(far_bytes(fonts.symbol_font, SYMBOL_FONT_BUFFER_SIZE), 0, SYMBOL_FONT_BUFFER_SIZE);
    uint8_t glyph[32];
    if (form.kind == DosKind::english) {
        // The driver's buffer receives just the first 2,048 bytes, codes 0-127 at 16 bytes each.
        // The upper half is read straight from the file at code * 16, so code 0xA0 starts at byte
        // 2,560.
        std::memcpy(far_bytes(fonts.english_font, 2048), bytes.data(), 2048);
        for (int code = 1; code < 128; ++code) {
            single_byte_glyph(fonts, uint8_t(code), glyph);
            uint32_t u = code < 32 ? PC_PICTURES[code] : code == 127 ? 0x2302 : utf8_code_point(single_byte_utf8(uint8_t(code)));
            c.add(u, false, glyph);
        }
        // The upper half is the file's own: the driver draws line glyphs there.
        if (bytes.size() == 4096)
            for (int code = 0xA0; code < 0x100; ++code) c.add(uint32_t(code), false, bytes.data() + code * 16);
    } else if (form.kind == DosKind::lines) {
        // The line glyphs follow the 128 English ones in the same buffer: 128 x 16 = 2,048, and 20
        // glyphs take 320 bytes, hence codes 128-147.
        std::memcpy(far_bytes(fonts.english_font.advanced(2048), 320), bytes.data(), 320);
        for (int code = 128; code < 148; ++code) {
            single_byte_glyph(fonts, uint8_t(code), glyph);
            c.add(utf8_code_point(single_byte_utf8(uint8_t(code))), false, glyph);
        }
    } else {
        std::memcpy(far_bytes(fonts.symbol_font, 37664), bytes.data(), 37664);
        for (int lead = 0xD9; lead <= 0xDE; ++lead)
            for (int trail = 0x31; trail <= 0xFE; ++trail) {
                // A negative number marks a pair of bytes without a symbol glyph, so the trail
                // range can be walked with its gaps.
                if (symbol_glyph_number(uint8_t(lead), uint8_t(trail)) < 0) continue;
                // The driver wants the lead byte low and the converter wants it high: lead 0xD9
                // with trail 0x31 is drawn as 0x31D9 and named as 0xD931.
                two_byte_glyph(fonts, uint16_t(lead | trail << 8), glyph);
                c.add(names(uint16_t(lead << 8 | trail), true), true, glyph);
            }
        for (int n = 0; n < SYMBOL_PAGE0_GLYPHS; ++n) {
            two_byte_glyph(fonts, uint16_t(0xD4 | (0x80 + n) << 8), glyph);
            c.add(0x2500 + uint32_t(n), true, glyph);
        }
    }
    far_memory_reset();
}

}  // namespace

uint32_t johab_code_point(uint16_t johab, bool two_bytes) {
    static const JohabNames names;
    return names(johab, two_bytes);
}

std::string glyph_name_of(uint32_t code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, code > 0xFFFF ? "u%05X" : "uni%04X", unsigned(code));
    return buf;
}

std::vector<NamedGlyph> drawn_glyphs(const DosForm& form, const std::vector<uint8_t>& bytes) {
    JohabNames names;
    Collector c;
    if (form.kind == DosKind::korean) korean(bytes, c, names);
    else small_font(form, bytes, c, names);
    return c.out;
}

std::vector<NamedGlyph> raw_pieces(const DosForm& form, const std::vector<uint8_t>& bytes) {
    std::vector<NamedGlyph> out;
    for (uint32_t g = 0; g < form.glyphs(); ++g) {
        NamedGlyph n;
        n.code = form.raw_base + g;
        n.wide = form.glyph_bytes == 32;
        n.name = raw_piece_name(form, g);
        // Glyph g starts at g * glyph_bytes, so glyph 5 of an 8-wide font is at byte 80. Its 16
        // row bytes go to the even places of the cell, the left half of each two-byte row.
        const uint8_t* at = bytes.data() + g * form.glyph_bytes;
        if (n.wide) std::memcpy(n.bits.data(), at, 32);
        else
            for (size_t r = 0; r < 16; ++r) n.bits[2 * r] = at[r];
        out.push_back(n);
    }
    return out;
}
