// The free fonts fontgen builds from (GNU Unifont's .hex file, the console fonts, the Baekmuk
// PCF fonts), read by the readers of the fonts a user imports (io/font_readers.h) and put into
// 16-pixel cells.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

using Glyph16 = std::array<uint8_t, 32>;  // 16 x 16: two bytes per row, left byte first
using Glyph8 = std::array<uint8_t, 16>;   // 8 x 16: one byte per row, high bit leftmost

struct UnifontGlyph {
    bool wide = false;  // 16 pixels wide; else 8, in the left byte of each row
    Glyph16 bits{};
};

// code point -> glyph of a 16-pixel bitmap font (any format io/font_readers.h reads, gzip
// or not), in its 16 x 16 cell on the font's baseline; throws FontError (a
// std::runtime_error) when the file cannot be read or is no such font.
std::map<uint32_t, UnifontGlyph> read_cell_font(const std::string& path);

// code point -> 8 x 16 glyph of a console font; throws FontError when the file is no font of
// 8 x 16 glyphs.
std::map<uint32_t, Glyph8> read_console_font(const std::string& path);

// An 8-pixel Unifont glyph as 8 x 16, or nothing when the glyph is missing or wide.
std::optional<Glyph8> narrow_unifont(const std::map<uint32_t, UnifontGlyph>& font, uint32_t code);
