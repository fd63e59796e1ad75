#include "fontformat/hangul_table.h"

#include <cstring>
#include <vector>

namespace {

// Where the sets of the 10-set jamo layout begin, in bytes.
constexpr uint32_t INITIAL_SET_BYTES = INITIAL_SET_GLYPHS * GLYPH_BYTES;
constexpr uint32_t VOWEL_BASE = JAMO_10_VOWEL_GLYPH * GLYPH_BYTES, VOWEL_SET_BYTES = VOWEL_SET_GLYPHS * GLYPH_BYTES;
constexpr uint32_t FINAL_BASE = JAMO_10_FINAL_GLYPH * GLYPH_BYTES, FINAL_SET_BYTES = FINAL_SET_GLYPHS * GLYPH_BYTES;

// Table layout: block 1, block 2, and block 3 with four final sets of 27 glyphs.
constexpr uint32_t BLOCK2_BYTES = TABLE_BLOCK2_GLYPH * GLYPH_BYTES;
constexpr uint32_t BLOCK3_BYTES = TABLE_BLOCK3_GLYPH * GLYPH_BYTES;
constexpr uint32_t TABLE_FINAL_SET_BYTES = TABLE_FINAL_SET_GLYPHS * GLYPH_BYTES;

}  // namespace

void compose_table_from_jamo_font(const uint8_t* font, uint8_t* table) {
    auto initial = [&](int set, int i) { return font + set * INITIAL_SET_BYTES + i * GLYPH_BYTES; };
    auto vowel = [&](int set, int v) { return font + VOWEL_BASE + set * VOWEL_SET_BYTES + v * GLYPH_BYTES; };
    uint8_t* out = table;
    // Block 1 (no final consonant) uses initial sets 0-4 and vowel sets 0-1; block 2 the same
    // shapes five initial sets and two vowel sets further on.
    for (int block = 0; block < 2; ++block) {
        int initial_shift = block * 5, vowel_shift = block * 2;
        for (int v = 0; v < 22; ++v, out += GLYPH_BYTES) std::memcpy(out, vowel(vowel_shift, v), GLYPH_BYTES);
        for (int i = 1; i < 20; ++i) {
            std::memcpy(out, initial(initial_shift, i), GLYPH_BYTES);
            out += GLYPH_BYTES;
            for (int v = 1; v < 22; ++v, out += GLYPH_BYTES) {
                const uint8_t* a = initial(initial_set_for_vowel[v] + initial_shift, i);
                const uint8_t* b = vowel(vowel_set_for_initial[i] + vowel_shift, v);
                for (uint32_t k = 0; k < GLYPH_BYTES; ++k) out[k] = uint8_t(a[k] | b[k]);
            }
        }
    }
    // Block 3: the finals of each set without the set's fill glyph.
    for (int s = 0; s < 4; ++s, out += TABLE_FINAL_SET_BYTES)
        std::memcpy(out, font + FINAL_BASE + s * FINAL_SET_BYTES + GLYPH_BYTES, TABLE_FINAL_SET_BYTES);
}

void widen_jamo_font_8_sets(uint8_t* font) {
    // The vowel and final sets move up by two sets, the file's set 7 (compound vowels) serves
    // sets 8 and 9, its set 6 (horizontal vowels) sets 6 and 7.
    constexpr uint32_t EIGHT_SET_VOWELS = JAMO_8_VOWEL_GLYPH * GLYPH_BYTES;
    auto initial_set = [&](int k) { return font + k * INITIAL_SET_BYTES; };
    std::memmove(font + VOWEL_BASE, font + EIGHT_SET_VOWELS, JAMO_FONT_8_SETS - EIGHT_SET_VOWELS);
    std::memcpy(initial_set(8), initial_set(7), INITIAL_SET_BYTES);
    std::memcpy(initial_set(9), initial_set(7), INITIAL_SET_BYTES);
    std::memcpy(initial_set(7), initial_set(6), INITIAL_SET_BYTES);
}

void rearrange_glyph_table_font(const uint8_t* font, uint8_t* table) {
    std::memcpy(table, font, BLOCK2_BYTES);
    // The file has no block-2 row for a missing initial; its row for ㅇ stands in.
    std::memcpy(table + BLOCK2_BYTES, font + COMPOSED_STAND_IN_ROW_GLYPH * GLYPH_BYTES, 22 * GLYPH_BYTES);
    std::memcpy(table + BLOCK2_BYTES + 22 * GLYPH_BYTES, font + COMPOSED_BLOCK2_GLYPH * GLYPH_BYTES,
                (COMPOSED_FIRST_FINALS_GLYPH - COMPOSED_BLOCK2_GLYPH) * GLYPH_BYTES);
    for (int s = 0; s < 3; ++s)
        std::memcpy(table + BLOCK3_BYTES + s * TABLE_FINAL_SET_BYTES, font + COMPOSED_FIRST_FINALS_GLYPH * GLYPH_BYTES,
                    TABLE_FINAL_SET_BYTES);
    std::memcpy(table + BLOCK3_BYTES + 3 * TABLE_FINAL_SET_BYTES, font + COMPOSED_SECOND_FINALS_GLYPH * GLYPH_BYTES,
                TABLE_FINAL_SET_BYTES);
}

bool hangul_table_of_font_file(const uint8_t* bytes, size_t length, uint8_t* table) {
    if (length == JAMO_FONT_10_SETS) {
        compose_table_from_jamo_font(bytes, table);
        return true;
    }
    if (length == JAMO_FONT_8_SETS || length == JAMO_FONT_8_SETS_LONG) {
        std::vector<uint8_t> font(JAMO_FONT_10_SETS, 0);
        std::memcpy(font.data(), bytes, JAMO_FONT_8_SETS);
        widen_jamo_font_8_sets(font.data());
        compose_table_from_jamo_font(font.data(), table);
        return true;
    }
    if (length == GLYPH_TABLE_FONT) {
        rearrange_glyph_table_font(bytes, table);
        return true;
    }
    return false;
}
