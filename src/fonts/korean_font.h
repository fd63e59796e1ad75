// Korean font files and the Hangul glyph table the driver draws syllables from.
//
// Three file forms hold jamo pieces in several position sets; the table keeps every
// initial-plus-vowel combination ready made (composed once at load time by OR-ing the two
// pieces) and the final consonants apart, for the driver to OR in when it draws. The fourth
// form holds the composed glyphs already and is only rearranged.
#pragma once

#include <cstdint>

constexpr uint32_t GLYPH_BYTES = 32;
constexpr uint32_t JAMO_FONT_10_SETS = 12800;    // 10 initial, 4 vowel, 4 final sets
constexpr uint32_t JAMO_FONT_8_SETS = 11520;     // 8 initial, 4 vowel, 4 final sets
constexpr uint32_t JAMO_FONT_8_SETS_LONG = 15584;  // read as its first 11,520 bytes
constexpr uint32_t GLYPH_TABLE_FONT = 29184;     // composed glyphs, two final sets

// Which initial set goes with vowel v, and which vowel set with initial i (entry 0 unused).
extern const uint8_t initial_set_for_vowel[22];
extern const uint8_t vowel_set_for_initial[20];

// 1 when the HangulGlyphTable now holds the font at path (12,800, 11,520, 15,584 or 29,184
// bytes), 0 otherwise; after a failure the table still holds the previous font.
uint16_t load_korean_font(const char* path);

// The loaders behind it; each opens the file itself and returns 1 or 0.
uint16_t load_jamo_font_10x4x4(const char* path);
uint16_t load_jamo_font_8x4x4(const char* path);
uint16_t load_glyph_table_file(const char* path);

// Builds the whole HangulGlyphTable from a 12,800-byte jamo-set font in the 10-set layout.
void compose_hangul_table(const uint8_t* font);
