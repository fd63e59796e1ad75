#include "fontformat/glyph_layout.h"

#include <array>
#include <cstddef>

const uint8_t initial_set_for_vowel[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 3, 3, 1, 2, 4, 4, 4, 2, 1, 3, 0};
const uint8_t vowel_set_for_initial[20] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1};

namespace {

// Johab 5-bit medial and final codes to jamo indices; -1 where a code names none.
constexpr int8_t VOWEL_OF_CODE[32] = {-1, -1, 0,  1,  2,  3,  4,  5,  -1, -1, 6,  7,  8,  9,  10, 11,
                                      -1, -1, 12, 13, 14, 15, 16, 17, -1, -1, 18, 19, 20, 21, -1, -1};
constexpr int8_t FINAL_OF_CODE[32] = {-1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                      15, 16, -1, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, -1, -1};

// The columns KS X 1001 fills in rows 1-12, as inclusive ranges (glibc's EUC-KR table,
// the 2002 additions included).
struct Range {
    uint8_t first, last;
};
constexpr Range DEFINED[SYMBOL_KS_ROWS][4] = {
    {{1, 94}},  {{1, 72}},  {{1, 94}},  {{1, 94}},
    {{1, 10}, {16, 25}, {33, 56}, {65, 88}},
    {{1, 68}},  {{1, 79}},
    {{1, 4}, {6, 6}, {8, 15}, {17, 94}},
    {{1, 94}},  {{1, 83}},  {{1, 86}},
    {{1, 33}, {49, 81}},
};

// Glyph number of every one of the 12 x 94 positions, -1 where the row is empty.
constexpr auto POSITION_GLYPH = [] {
    std::array<int16_t, SYMBOL_KS_ROWS * 94> table{};
    int next = SYMBOL_PAGE0_GLYPHS;
    for (int r = 0; r < SYMBOL_KS_ROWS; ++r)
        for (int c = 1; c <= 94; ++c) {
            bool defined = false;
            for (const Range& range : DEFINED[r])
                if (range.first && c >= range.first && c <= range.last) defined = true;
            table[std::size_t(r * 94 + c - 1)] = int16_t(defined ? next++ : -1);
        }
    return table;
}();
static_assert(POSITION_GLYPH[SYMBOL_KS_ROWS * 94 - 1] == -1);

constexpr int count_defined() {
    int n = 0;
    for (int16_t g : POSITION_GLYPH) n += g >= 0;
    return n;
}
static_assert(count_defined() == SYMBOL_KS_DEFINED);
static_assert(SYMBOL_PAGE0_GLYPHS + SYMBOL_KS_DEFINED <= SYMBOL_GLYPHS);

}  // namespace

// Chosen by measuring the fonts fontgen makes (fontgen --choose-final-sets), legibility
// first, then most syllables identical to the source. The groups follow where GNU Unifont
// places its finals: for most finals the vertical vowels in one place and the horizontal
// ones (ㅗ ㅛ ㅜ ㅠ ㅡ) in another, which set 3 keeps apart.
// A final without a vowel (a lone final or cluster such as ㄳ, or a syllable typed so far
// without its vowel) takes the set of the horizontal vowels, the only one whose finals carry
// no vowel stem.
constexpr uint8_t final_set_for_vowel[22] = {
    3,                 // fill
    0, 1, 0, 1,        // ㅏ ㅐ ㅑ ㅒ
    2, 1, 2, 1,        // ㅓ ㅔ ㅕ ㅖ
    3, 0, 0, 0,        // ㅗ ㅘ ㅙ ㅚ
    3, 3, 2, 2, 2,     // ㅛ ㅜ ㅝ ㅞ ㅟ
    3, 3, 0, 2,        // ㅠ ㅡ ㅢ ㅣ
};

// Finals whose vowels group otherwise: the set of each vowel for that final. Unifont places
// ㄱ ㄳ ㄽ ㅀ ㅄ ㅅ in three places (ㄱ under ㅏ and its kin, a row lower under ㅓ and its kin,
// and under the horizontal vowels) and ㄵ ㄶ in two (under ㅏ ㅑ ㅘ ㅙ ㅚ ㅢ and under the
// rest). The 12,800- and 11,520-byte forms have a set for each place; the composed-glyph form
// has only set 3 and one set for the other three, so each of these finals puts into set 3
// the place that shares a final with no other (ㅓ's for ㄱ, the single stems' for ㄳ and ㅅ,
// ㅏ's for ㄵ ㄶ ㄽ ㅀ ㅄ) and the others into sets 0-2, where one of them reads right
// with the other's final (ㄱ under ㅗ with ㅏ's, ㄳ under ㅐ with ㅗ's). Unifont draws ㄴ in eleven shapes across the vowels, and lowers the bar
// of the vowels built on ㅜ by a row over it alone, so no grouping redraws all its
// syllables; its grouping keeps each of them nearest to its own glyph with the most
// identical. In the jamo-set forms its four groups are interchangeable (relabelled, the same
// glyphs come out, two of them swapped); the label decides only which group the composed-glyph
// form draws from its second final set, and ㅓ ㅕ ㅜ ㅟ ㅣ's there reads ordinary prose best by
// Tesseract (Baekmuk's fonts, UNIGLYPH.KOR and the outline fonts taken together). Baekmuk draws ㄴ under ㅜ a column or two left of where it
// draws it under ㅓ ㅕ ㅣ, with ㅜ's stem running down beside it, so ㅜ with them reads worse
// than most (운 문 분 준 군 눈 둔: 732 of 912 read right in the four fonts, six readings of
// tests/fonts/data/reading-nieun.txt). With ㅓ ㅕ in ㅗ's group (every Unifont font stays as
// it is) they read 747, but UNIGLYPH.KOR's prose 88.2 % instead of 89.9 and Un Dotum's 92.9
// instead of 94.2; with ㅣ too (UNIBOLD.KOR 204 syllables fewer identical) 797, but Dotum's
// prose 89.1 % instead of 91.0 and UNIGLYPH.KOR's 88.0: ㄴ under the vertical vowels, shared
// then with ㅗ ㅡ, reads worse. The other groups in set 3 read ㅜ's syllables worse still.
// (README, "The final sets".)
struct FinalGrouping {
    uint8_t final;
    uint8_t set_of_vowel[22];
};
constexpr FinalGrouping OTHER_GROUPINGS[] = {
    {1, {2,                  // ㄱ alone
         0, 1, 0, 1,         // ㅏ ㅐ ㅑ ㅒ
         3, 1, 3, 1,         // ㅓ ㅔ ㅕ ㅖ
         2, 0, 0, 0,         // ㅗ ㅘ ㅙ ㅚ
         2, 2, 3, 3, 3,      // ㅛ ㅜ ㅝ ㅞ ㅟ
         2, 2, 0, 3}},       // ㅠ ㅡ ㅢ ㅣ
    {3, {2,                  // ㄳ alone
         3, 1, 3, 1,         // ㅏ ㅐ ㅑ ㅒ
         3, 1, 3, 1,         // ㅓ ㅔ ㅕ ㅖ
         2, 3, 3, 3,         // ㅗ ㅘ ㅙ ㅚ
         2, 2, 3, 3, 3,      // ㅛ ㅜ ㅝ ㅞ ㅟ
         2, 2, 3, 3}},       // ㅠ ㅡ ㅢ ㅣ
    {4, {2,                  // ㄴ alone
         1, 1, 0, 1,         // ㅏ ㅐ ㅑ ㅒ
         3, 0, 3, 1,         // ㅓ ㅔ ㅕ ㅖ
         2, 0, 0, 0,         // ㅗ ㅘ ㅙ ㅚ
         1, 3, 2, 2, 3,      // ㅛ ㅜ ㅝ ㅞ ㅟ
         2, 2, 0, 3}},       // ㅠ ㅡ ㅢ ㅣ
    {5, {0,                  // ㄵ alone
         3, 1, 3, 1,         // ㅏ ㅐ ㅑ ㅒ
         2, 1, 2, 1,         // ㅓ ㅔ ㅕ ㅖ
         0, 3, 3, 3,         // ㅗ ㅘ ㅙ ㅚ
         0, 0, 2, 2, 2,      // ㅛ ㅜ ㅝ ㅞ ㅟ
         0, 0, 3, 2}},       // ㅠ ㅡ ㅢ ㅣ
    {6, {0, 3, 1, 3, 1, 2, 1, 2, 1, 0, 3, 3, 3, 0, 0, 2, 2, 2, 0, 0, 3, 2}},    // ㄶ as ㄵ
    {15, {0, 3, 1, 3, 1, 2, 1, 2, 1, 0, 3, 3, 3, 0, 0, 2, 2, 2, 0, 0, 3, 2}},   // ㅀ as ㄵ
    {19, {2, 3, 1, 3, 1, 3, 1, 3, 1, 2, 3, 3, 3, 2, 2, 3, 3, 3, 2, 2, 3, 3}},   // ㅅ as ㄳ
    {12, {0,                 // ㄽ alone
          3, 3, 3, 3,        // ㅏ ㅐ ㅑ ㅒ
          2, 3, 2, 3,        // ㅓ ㅔ ㅕ ㅖ
          0, 3, 3, 3,        // ㅗ ㅘ ㅙ ㅚ
          0, 0, 2, 2, 2,     // ㅛ ㅜ ㅝ ㅞ ㅟ
          0, 0, 3, 2}},      // ㅠ ㅡ ㅢ ㅣ
    {18, {0, 3, 3, 3, 3, 2, 3, 2, 3, 0, 3, 3, 3, 0, 0, 2, 2, 2, 0, 0, 3, 2}},   // ㅄ as ㄽ
};

constexpr std::array<uint8_t, FINAL_SET_ENTRIES> make_final_set_table() {
    std::array<uint8_t, FINAL_SET_ENTRIES> table{};
    for (int v = 0; v < 22; ++v)
        for (int f = 1; f < 28; ++f) table[size_t(v * 28 + f)] = final_set_for_vowel[v];
    for (const FinalGrouping& g : OTHER_GROUPINGS)
        if (g.final)
            for (int v = 0; v < 22; ++v) table[size_t(v * 28 + g.final)] = g.set_of_vowel[v];
    return table;
}

const std::array<uint8_t, FINAL_SET_ENTRIES> final_set_table = make_final_set_table();

bool johab_jamo(uint16_t johab, JamoIndices& out) {
    if (!(johab & 0x8000)) return false;
    int i = ((johab >> 10) & 31) - 1, v = VOWEL_OF_CODE[(johab >> 5) & 31], f = FINAL_OF_CODE[johab & 31];
    if (i < 0 || i > 19 || v < 0 || f < 0) return false;
    out = {i, v, f};
    return true;
}

uint16_t johab_of_jamo(int initial, int vowel, int final) {
    int v_code = 0, f_code = 0;
    for (int c = 0; c < 32; ++c) {
        if (VOWEL_OF_CODE[c] == vowel) v_code = c;
        if (FINAL_OF_CODE[c] == final) f_code = c;
    }
    return uint16_t(0x8000 | (initial + 1) << 10 | v_code << 5 | f_code);
}

bool symbol_ks_position(uint8_t lead, uint8_t trail, int& row, int& col) {
    if (lead < 0xD9 || lead > 0xDE) return false;
    int pair = lead - 0xD9;  // rows 2 * pair + 1 and 2 * pair + 2
    if (trail >= 0x31 && trail <= 0x7E) {
        row = 2 * pair + 1, col = trail - 0x30;
    } else if (trail >= 0x91 && trail <= 0xA0) {
        row = 2 * pair + 1, col = trail - 0x91 + 79;
    } else if (trail >= 0xA1 && trail <= 0xFE) {
        row = 2 * pair + 2, col = trail - 0xA0;
    } else {
        return false;
    }
    return true;
}

int symbol_glyph_number(uint8_t lead, uint8_t trail) {
    if (lead == 0xD4) return trail >= 0x80 ? trail - 0x80 : -1;
    int row = 0, col = 0;
    if (!symbol_ks_position(lead, trail, row, col)) return -1;
    return POSITION_GLYPH[std::size_t((row - 1) * 94 + col - 1)];
}
