// GNU Unifont's .hex format: one glyph a line, "CODE:BITS", the code point in hex, the 16
// pixel rows in hex, 8, 16, 24 or 32 pixels wide. The baseline lies two rows above the bottom.
#include <cctype>

#include "io/font_readers.h"

namespace {

// Expects a digit already passed by isxdigit; the 0x20 bit folds capitals, so 'B' and 'b' both
// give 11.
int nibble(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

}  // namespace

// Reads line by line and throws at the first malformed one, naming its number; blank lines and #
// lines are skipped but still counted.
RasterFont read_unifont_hex(const std::vector<uint8_t>& d, const std::string& path) {
    RasterFont font;
    font.format = "Unifont hex";
    font.ascent = 14, font.descent = 2;
    size_t at = 0;
    int line_number = 0;
    while (at < d.size()) {
        size_t end = at;
        while (end < d.size() && d[end] != '\n') ++end;
        std::string line(d.begin() + long(at), d.begin() + long(end));
        // Steps over the newline; after a last line without one it passes d.size(), which ends the
        // loop.
        at = end + 1;
        ++line_number;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto bad = [&](const std::string& what) {
            return FontError(path + " line " + std::to_string(line_number) + ": " + what);
        };
        size_t colon = line.find(':');
        // At most six digits, so the code cannot overflow its 32 bits before the range check.
        if (colon == std::string::npos || colon == 0 || colon > 6) throw bad("not CODE:BITS");
        uint32_t code = 0;
        for (size_t k = 0; k < colon; ++k) {
            if (!std::isxdigit(uint8_t(line[k]))) throw bad("the code point is not hexadecimal");
            code = code << 4 | uint32_t(nibble(line[k]));
        }
        if (code > 0x10FFFF) throw bad("the code point lies beyond Unicode");
        std::string hex = line.substr(colon + 1);
        for (char c : hex)
            if (!std::isxdigit(uint8_t(c))) throw bad("the glyph's bits are not hexadecimal");
        if (hex.size() != 32 && hex.size() != 64 && hex.size() != 96 && hex.size() != 128)
            throw bad("a glyph of " + std::to_string(hex.size()) +
                      " hex digits; 16 rows of 8, 16, 24 or 32 pixels take 32, 64, 96 or 128");
        RasterGlyph g;
        // 16 rows of width / 4 digits each make the width a quarter of the digit count: 64 digits
        // give 16 pixels.
        g.width = g.advance = int(hex.size() / 4);
        g.height = 16;
        g.top = 14;
        g.pixels.assign(size_t(g.width * 16), 0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < g.width; ++x) {
                // Rows follow one another without a gap: at width 16, x = 5, y = 1 is digit 5, bit
                // 2.
                size_t digit = size_t(y * g.width + x) / 4;
                g.pixels[size_t(y * g.width + x)] = uint8_t(nibble(hex[digit]) >> (3 - x % 4) & 1);
            }
        // emplace leaves an existing entry alone, so a repeated code only adds a note.
        if (!font.glyphs.emplace(code, std::move(g)).second)
            font.notes.push_back(code_point_name(code) + " appears twice; the first glyph is kept");
    }
    if (font.glyphs.empty()) throw FontError(path + ": a .hex file without a single glyph");
    return font;
}
