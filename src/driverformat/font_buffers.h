// The three font buffers the program allocates and hands to the driver through the far
// pointers of the driver image (drvimg::HANGUL_TABLE_PTR, ...). The program's loaders fill
// them and the driver draws from them, each at this size.
#pragma once

#include <cstdint>

// The Hangul glyph table: 988 glyphs of 32 bytes.
constexpr uint32_t HANGUL_GLYPH_TABLE_SIZE = 31616;
// 256 glyphs of 16 bytes; a 2,048-byte font fills the first half.
constexpr uint32_t ENGLISH_FONT_BUFFER_SIZE = 4096;
// 1,178 glyphs of 32 bytes; the symbol font file holds 1,177 (37,664 bytes).
constexpr uint32_t SYMBOL_FONT_BUFFER_SIZE = 37696;
