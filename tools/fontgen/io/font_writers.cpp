/*
 * Builds three font formats in memory from one OutFont and returns them; saving them is left to
 * the caller. Each writer reads a glyph as 16 rows of two bytes, the left one at 2 * r and the
 * right one at 2 * r + 1. BDF and .hex keep each glyph's own width, while PSF has one cell size,
 * so there a single wide glyph widens them all. BDF and PSF keep the given glyph order and .hex
 * sorts.
 */
#include "io/font_writers.h"

#include <algorithm>
#include <cstdio>

namespace {

// Digits with an optional leading minus: "-12" passes; "", "-", "+3" and "1.5" do not and so end
// up quoted.
bool is_number(const std::string& s) {
    if (s.empty()) return false;
    for (size_t k = 0; k < s.size(); ++k)
        if (!(std::isdigit(uint8_t(s[k])) || (k == 0 && s[k] == '-' && s.size() > 1))) return false;
    return true;
}

// BDF escapes a quote by doubling it: a"b becomes "a""b".
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

bool any_wide(const OutFont& font) {
    return std::any_of(font.glyphs.begin(), font.glyphs.end(), [](const NamedGlyph& g) { return g.wide; });
}

}  // namespace

std::string bdf_text(const OutFont& font) {
    const bool wide = any_wide(font);
    std::string s = "STARTFONT 2.1\n";
    for (const std::string& c : font.comments) s += "COMMENT " + c + "\n";
    // The average width counts tenths of a pixel, so 80 is 8 pixels. It stands in both the FONT
    // name and AVERAGE_WIDTH, which must agree.
    const std::string width = wide ? "160" : "80";
    s += "FONT -vekfont-" + font.family + "-Medium-R-Normal--16-160-72-72-C-" + width + "-ISO10646-1\n";
    s += "SIZE 16 72 72\n";
    s += std::string("FONTBOUNDINGBOX ") + (wide ? "16" : "8") + " 16 0 -2\n";
    // FONT_ASCENT 14 and FONT_DESCENT 2 add up to the 16 rows and match the -2 offset of the
    // bounding boxes; change them together.
    std::vector<std::pair<std::string, std::string>> props = {
        {"FOUNDRY", "vekfont"},      {"FAMILY_NAME", font.family}, {"WEIGHT_NAME", "Medium"},
        {"SLANT", "R"},              {"SETWIDTH_NAME", "Normal"},  {"ADD_STYLE_NAME", ""},
        {"PIXEL_SIZE", "16"},        {"POINT_SIZE", "160"},        {"RESOLUTION_X", "72"},
        {"RESOLUTION_Y", "72"},      {"SPACING", "C"},             {"AVERAGE_WIDTH", width},
        {"CHARSET_REGISTRY", "ISO10646"}, {"CHARSET_ENCODING", "1"}, {"FONT_ASCENT", "14"},
        {"FONT_DESCENT", "2"},
    };
    props.insert(props.end(), font.properties.begin(), font.properties.end());
    // Counted after the caller's properties are appended, since the number must equal the lines
    // that follow.
    s += "STARTPROPERTIES " + std::to_string(props.size()) + "\n";
    // CHARSET_ENCODING is a string property in X fonts, so its "1" is quoted although it looks
    // like a number.
    for (const auto& [name, value] : props)
        s += name + " " + (is_number(value) && name != "CHARSET_ENCODING" ? value : quoted(value)) + "\n";
    s += "ENDPROPERTIES\n";
    s += "CHARS " + std::to_string(font.glyphs.size()) + "\n";
    char line[64];
    for (const NamedGlyph& g : font.glyphs) {
        s += "STARTCHAR " + g.name + "\n";
        s += "ENCODING " + std::to_string(g.code) + "\n";
        // SWIDTH is in thousandths of the em: 8 of 16 pixels give 500.
        s += g.wide ? "SWIDTH 1000 0\nDWIDTH 16 0\nBBX 16 16 0 -2\nBITMAP\n" : "SWIDTH 500 0\nDWIDTH 8 0\nBBX 8 16 0 -2\nBITMAP\n";
        for (size_t r = 0; r < 16; ++r) {
            if (g.wide) std::snprintf(line, sizeof line, "%02X%02X\n", g.bits[2 * r], g.bits[2 * r + 1]);
            else std::snprintf(line, sizeof line, "%02X\n", g.bits[2 * r]);
            s += line;
        }
        s += "ENDCHAR\n";
    }
    return s + "ENDFONT\n";
}

std::string hex_text(const OutFont& font) {
    std::vector<const NamedGlyph*> order;
    for (const NamedGlyph& g : font.glyphs) order.push_back(&g);
    // Sorting pointers leaves the font untouched, and a stable sort keeps glyphs of equal code in
    // their given order.
    std::stable_sort(order.begin(), order.end(), [](const NamedGlyph* a, const NamedGlyph* b) { return a->code < b->code; });
    std::string s;
    char buf[16];
    for (const NamedGlyph* g : order) {
        // Four digits are the minimum; U+1F600 gets five.
        std::snprintf(buf, sizeof buf, "%04X:", unsigned(g->code));
        s += buf;
        for (size_t r = 0; r < 16; ++r) {
            std::snprintf(buf, sizeof buf, "%02X", g->bits[2 * r]);
            s += buf;
            if (g->wide) {
                std::snprintf(buf, sizeof buf, "%02X", g->bits[2 * r + 1]);
                s += buf;
            }
        }
        s += "\n";
    }
    return s;
}

std::vector<uint8_t> psf2_bytes(const OutFont& font) {
    const bool wide = any_wide(font);
    const uint32_t row_bytes = wide ? 2 : 1, glyph_bytes = 16 * row_bytes;
    std::vector<uint8_t> out;
    // Low byte first: the magic number below comes out as 72 B5 4A 86, the signature read_font
    // looks for.
    auto le32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) out.push_back(uint8_t(v >> (8 * k)));
    };
    le32(0x864AB572);
    le32(0);   // version
    le32(32);  // header size
    le32(1);   // a Unicode table follows the glyphs
    le32(uint32_t(font.glyphs.size()));
    le32(glyph_bytes);
    le32(16);
    le32(wide ? 16 : 8);
    for (const NamedGlyph& g : font.glyphs)
        for (size_t r = 0; r < 16; ++r) {
            out.push_back(g.bits[2 * r]);
            // In a wide font a narrow glyph's right byte is written as it stands, so it has to be
            // 0 for the right half to be blank.
            if (wide) out.push_back(g.bits[2 * r + 1]);
        }
    // Entries must follow the glyph order, as position alone ties them together. Each is the code
    // point in UTF-8, closed by 0xFF, a byte UTF-8 never contains. U+AC00 becomes EA B0 80 FF.
    for (const NamedGlyph& g : font.glyphs) {
        uint32_t c = g.code;
        if (c < 0x80) out.push_back(uint8_t(c));
        else if (c < 0x800) out.insert(out.end(), {uint8_t(0xC0 | c >> 6), uint8_t(0x80 | (c & 0x3F))});
        else if (c < 0x10000)
            out.insert(out.end(), {uint8_t(0xE0 | c >> 12), uint8_t(0x80 | (c >> 6 & 0x3F)), uint8_t(0x80 | (c & 0x3F))});
        else
            out.insert(out.end(), {uint8_t(0xF0 | c >> 18), uint8_t(0x80 | (c >> 12 & 0x3F)), uint8_t(0x80 | (c >> 6 & 0x3F)),
                                   uint8_t(0x80 | (c & 0x3F))});
        out.push_back(0xFF);
    }
    return out;
}
