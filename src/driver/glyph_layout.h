// How the driver finds a two-byte code in the font buffers: the jamo of a Johab syllable and
// the final set its vowel takes, and the place of a symbol in the symbol font. The font
// builder uses the same tables, so the fonts it makes fit the way they are drawn.
#pragma once

#include <array>
#include <cstdint>

// The jamo indices of a Johab syllable code (bit 15 set): initial 0-19, vowel 0-21 and
// final 0-27, 0 being the fill of each. False when a 5-bit field names no jamo.
struct JamoIndices {
    int initial = 0, vowel = 0, final = 0;
};
bool johab_jamo(uint16_t johab, JamoIndices& out);
// The Johab code of the given indices (each in range).
uint16_t johab_of_jamo(int initial, int vowel, int final);

// The final set (0-3) a syllable takes by its vowel index: set 0 serves ㅏ ㅑ ㅘ ㅙ ㅚ ㅢ,
// set 1 ㅐ ㅒ ㅔ ㅖ, set 2 ㅓ ㅕ ㅝ ㅞ ㅟ ㅣ, set 3 the horizontal vowels ㅗ ㅛ ㅜ ㅠ ㅡ and
// the fill (no vowel).
extern const uint8_t final_set_for_vowel[22];
// The final set each syllable takes, by vowel (0-21) and final (1-27), at vowel * 28 + final:
// the vowel's set, except for the finals whose vowels group otherwise.
constexpr int FINAL_SET_ENTRIES = 22 * 28;
extern const std::array<uint8_t, FINAL_SET_ENTRIES> final_set_table;

// The symbol font: 128 glyphs of lead byte 0xD4 (trail bytes 0x80-0xFF), then every character
// that KS X 1001 defines in its rows 1-12, in row and column order.
constexpr int SYMBOL_PAGE0_GLYPHS = 128;
constexpr int SYMBOL_KS_ROWS = 12;
constexpr int SYMBOL_KS_DEFINED = 989;
constexpr int SYMBOL_GLYPHS = 1177;  // what the 37,664-byte file holds

// KS X 1001 row (1-12) and column (1-94) of a symbol code of lead byte 0xD9-0xDE; false for
// any other pair of bytes.
bool symbol_ks_position(uint8_t lead, uint8_t trail, int& row, int& col);
// Glyph number in the symbol font of a two-byte code, or -1 when it names no symbol (a
// position KS X 1001 leaves empty included).
int symbol_glyph_number(uint8_t lead, uint8_t trail);
