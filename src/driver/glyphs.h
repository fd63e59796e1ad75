// Where the driver finds the picture of a code in the font buffers the program filled.
#pragma once

#include <cstdint>

#include "platform/far_memory.h"

struct FontBuffers {
    FarPtr hangul_table;   // HangulGlyphTable, 988 glyphs of 32 bytes
    FarPtr english_font;   // EnglishFontBuffer, 16 bytes per single-byte code
    FarPtr symbol_font;    // SymbolFontBuffer
};

// The 16 pixel rows of a single-byte code: codes 0-147 from the English buffer (the line
// glyphs from 128 on), blank above.
void single_byte_glyph(const FontBuffers& fonts, uint8_t code, uint8_t out[16]);

// The 16 x 16 picture of a two-byte code (first byte in the low 8 bits): two bytes per pixel
// row, left half first. Hangul syllables come from the glyph table, symbols from the symbol
// font; a code that names neither is blank.
void two_byte_glyph(const FontBuffers& fonts, uint16_t code, uint8_t out[32]);

// The same for a Hangul code, from a glyph table in host memory (988 glyphs); false, and blank,
// for a code that names no Hangul.
bool hangul_glyph_from_table(const uint8_t* table, uint16_t code, uint8_t out[32]);
// The same with another choice of final sets than the driver's own (22 x 28 entries, 0-3, at
// vowel * 28 + final), so that the font builder can weigh other choices through this very
// drawing.
bool hangul_glyph_from_table(const uint8_t* table, uint16_t code, uint8_t out[32], const uint8_t* final_sets);
