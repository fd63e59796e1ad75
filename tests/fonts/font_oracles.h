// Oracles the font tests compare with: GNU Unifont's own glyphs, glibc iconv's EUC-KR table,
// and what the driver put on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using Picture = std::array<uint8_t, 32>;  // 16 x 16, two bytes per row, left byte first

// Unifont's glyphs, narrow ones in the left byte of each row (read once).
struct UnifontEntry {
    bool wide;
    Picture bits;
};
const std::map<uint32_t, UnifontEntry>& unifont();

std::string utf8_of(uint32_t code_point);
// The character at a KS X 1001 position (row, column 1-94) by iconv's EUC-KR table, 0 for none.
uint32_t ks_unicode(int row, int col);

// Draws a two-byte code with drv_put_hangul at (0, 0) and reads the two cells back.
Picture draw_two_byte(uint16_t code);

// The bytes of a built font in the vekhome directory.
std::vector<uint8_t> built_font(const std::string& name);

int pixel_difference(const Picture& a, const Picture& b);
