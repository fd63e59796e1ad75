// The Korean font file forms and the 31,616-byte Hangul glyph table built from them, as pure
// byte work: the program's font loaders use it to fill the table the driver draws from, and
// the terminal driver to read the other fonts of a directory.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t GLYPH_BYTES = 32;
constexpr uint32_t HANGUL_TABLE_BYTES = 31616;
constexpr uint32_t JAMO_FONT_10_SETS = 12800;      // 10 initial, 4 vowel, 4 final sets
constexpr uint32_t JAMO_FONT_8_SETS = 11520;       // 8 initial, 4 vowel, 4 final sets
constexpr uint32_t JAMO_FONT_8_SETS_LONG = 15584;  // read as its first 11,520 bytes
constexpr uint32_t GLYPH_TABLE_FONT = 29184;       // composed glyphs, two final sets

// Which initial set goes with vowel v, and which vowel set with initial i (entry 0 unused).
extern const uint8_t initial_set_for_vowel[22];
extern const uint8_t vowel_set_for_initial[20];

// Composes the whole table from a 12,800-byte jamo-set font in the 10-set layout.
void compose_table_from_jamo_font(const uint8_t* font, uint8_t* table);
// Widens an 8-set font (its first 11,520 bytes, in a 12,800-byte buffer) to the 10-set layout.
void widen_jamo_font_8_sets(uint8_t* font);
// Rearranges a 29,184-byte composed-glyph font into the table.
void rearrange_glyph_table_font(const uint8_t* font, uint8_t* table);

// The table of a Korean font file's bytes, whichever of the four lengths it has; false for
// any other length.
bool hangul_table_of_font_file(const uint8_t* bytes, size_t length, uint8_t* table);
