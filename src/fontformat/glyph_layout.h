// Where every glyph lies: the Korean font files' forms, the 31,616-byte Hangul glyph table built
// from them, and how the driver finds a two-byte code in the font buffers (the jamo of a Johab
// syllable and the final set it takes, the place of a symbol in the symbol font). The
// program's font loaders, the driver and the font builder all take the layout from here, so
// the fonts fontgen makes fit the way they are loaded and drawn.
#pragma once

#include <array>
#include <cstdint>

constexpr uint32_t GLYPH_BYTES = 32;  // 16 x 16 pixels, two bytes per row

// The Hangul glyph table, by glyph number: block 1 holds the syllables without a final
// (i * 22 + v), block 2 from glyph 440 the initial-plus-vowel parts of those with one, block 3
// from glyph 880 four final sets of 27 finals (880 + s * 27 + f - 1).
constexpr uint32_t TABLE_BLOCK2_GLYPH = 440;
constexpr uint32_t TABLE_BLOCK3_GLYPH = 880;
constexpr uint32_t TABLE_FINAL_SET_GLYPHS = 27;
constexpr uint32_t TABLE_GLYPHS = TABLE_BLOCK3_GLYPH + 4 * TABLE_FINAL_SET_GLYPHS;
constexpr uint32_t HANGUL_TABLE_BYTES = TABLE_GLYPHS * GLYPH_BYTES;  // 31,616

// The four file lengths a Korean font may have.
constexpr uint32_t JAMO_FONT_10_SETS = 12800;      // 10 initial, 4 vowel, 4 final sets
constexpr uint32_t JAMO_FONT_8_SETS = 11520;       // 8 initial, 4 vowel, 4 final sets
constexpr uint32_t JAMO_FONT_8_SETS_LONG = 15584;  // read as its first 11,520 bytes
constexpr uint32_t GLYPH_TABLE_FONT = 29184;       // composed glyphs, two final sets

// Jamo-set fonts: sets of 20 initials, 22 vowels and 28 finals, each beginning with a fill
// glyph. The 10-set form's vowel sets start at glyph 200 and its final sets at 288; the 8-set
// form's at 160 and 248.
constexpr uint32_t INITIAL_SET_GLYPHS = 20, VOWEL_SET_GLYPHS = 22, FINAL_SET_GLYPHS = 28;
constexpr uint32_t JAMO_10_VOWEL_GLYPH = 10 * INITIAL_SET_GLYPHS;
constexpr uint32_t JAMO_10_FINAL_GLYPH = JAMO_10_VOWEL_GLYPH + 4 * VOWEL_SET_GLYPHS;
constexpr uint32_t JAMO_8_VOWEL_GLYPH = 8 * INITIAL_SET_GLYPHS;
constexpr uint32_t JAMO_8_FINAL_GLYPH = JAMO_8_VOWEL_GLYPH + 4 * VOWEL_SET_GLYPHS;

// Which initial set goes with vowel v, and which vowel set with initial i (entry 0 unused).
extern const uint8_t initial_set_for_vowel[22];
extern const uint8_t vowel_set_for_initial[20];

// The composed-glyph font: block 1 as in the table, then block 2 without its row for no
// initial (rows i = 1 ... 19 from glyph 440), then two sets of 27 finals from glyph 858 and
// 885. The table's first three final sets are the file's first, its set 3 the file's second;
// the row of ㅇ (from glyph 682) stands in for block 2's row 0.
constexpr uint32_t COMPOSED_BLOCK2_GLYPH = 440;
constexpr uint32_t COMPOSED_FIRST_FINALS_GLYPH = 858;
constexpr uint32_t COMPOSED_SECOND_FINALS_GLYPH = COMPOSED_FIRST_FINALS_GLYPH + TABLE_FINAL_SET_GLYPHS;
constexpr uint32_t COMPOSED_STAND_IN_ROW_GLYPH = COMPOSED_BLOCK2_GLYPH + (12 - 1) * 22;
static_assert(COMPOSED_SECOND_FINALS_GLYPH + TABLE_FINAL_SET_GLYPHS == GLYPH_TABLE_FONT / GLYPH_BYTES);
static_assert(COMPOSED_BLOCK2_GLYPH + 19 * 22 == COMPOSED_FIRST_FINALS_GLYPH);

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
