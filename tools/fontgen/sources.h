// Reading the free fonts fontgen builds from: GNU Unifont's .hex file and the console
// fonts (PSF 1 or 2, gzip-compressed, with their Unicode tables).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

using Glyph16 = std::array<uint8_t, 32>;  // 16 x 16: two bytes per row, left byte first
using Glyph8 = std::array<uint8_t, 16>;   // 8 x 16: one byte per row, high bit leftmost

struct UnifontGlyph {
    bool wide = false;  // 16 pixels wide; else 8, in the left byte of each row
    Glyph16 bits{};
};

// code point -> glyph; throws std::runtime_error when the file cannot be read.
std::map<uint32_t, UnifontGlyph> read_unifont(const std::string& path);

// code point -> 8 x 16 glyph of a console font with 16 pixel rows and a Unicode table.
std::map<uint32_t, Glyph8> read_console_font(const std::string& path);

// An 8-pixel Unifont glyph as 8 x 16, or nothing when the glyph is missing or wide.
std::optional<Glyph8> narrow_unifont(const std::map<uint32_t, UnifontGlyph>& font, uint32_t code);

// The decompressed bytes of a gzip file.
std::vector<uint8_t> read_gzip_file(const std::string& path);

// The glyphs of a 16-pixel PCF bitmap font (gzip-compressed), keyed by their encoding
// (byte 1 high, byte 2 low), each placed in a 16 x 16 cell on the font's baseline.
std::map<uint16_t, Glyph16> read_pcf_font(const std::string& path);
