/*
 * Draws a two-byte code into a 32-byte picture that is blanked first, so a code without a glyph
 * leaves it blank. Symbols are looked up first; any other code goes through its jamo indices to
 * the Hangul table.
 */
#include <cstring>

#include "fontformat/glyph_layout.h"
#include "driver/glyphs.h"

namespace {

constexpr uint32_t GLYPH = GLYPH_BYTES;
constexpr uint32_t BLOCK2 = TABLE_BLOCK2_GLYPH, BLOCK3 = TABLE_BLOCK3_GLYPH;

bool copy_glyph(FarPtr base, uint32_t number, uint8_t out[32]) {
    const uint8_t* src = far_bytes(base.advanced(number * GLYPH), GLYPH);
    if (src) std::memcpy(out, src, GLYPH);
    return src != nullptr;
}

}  // namespace

// A syllable without a final is one ready glyph of block 1; one with a final is its
// initial-plus-vowel glyph of block 2 ORed with the final from the set its vowel takes.
bool hangul_glyph_from_table(const uint8_t* table, uint16_t code, uint8_t out[32]) {
    return hangul_glyph_from_table(table, code, out, final_set_table.data());
}

bool hangul_glyph_from_table(const uint8_t* table, uint16_t code, uint8_t out[32], const uint8_t* final_sets) {
    std::memset(out, 0, GLYPH);
    uint8_t lead = uint8_t(code & 0xFF), trail = uint8_t(code >> 8);
    JamoIndices j;
    // The code holds its first byte low, while johab_jamo wants it high: 0x6188 is passed as
    // 0x8861.
    if (!table || !johab_jamo(uint16_t(lead << 8 | trail), j)) return false;
    // Blocks 1 and 2 share this order: initial 2 with vowel 3 is glyph 47.
    uint32_t pair = uint32_t(j.initial * 22 + j.vowel);
    if (j.final == 0) {
        std::memcpy(out, table + pair * GLYPH, GLYPH);
        return true;
    }
    // The mask keeps the set within 0-3. Block 3 has no glyph for the fill, so final 1 is at place
    // 0 of its set.
    const uint8_t* final =
        table + (BLOCK3 + uint32_t(final_sets[j.vowel * 28 + j.final] & 3) * TABLE_FINAL_SET_GLYPHS + uint32_t(j.final - 1)) * GLYPH;
    const uint8_t* initial_and_vowel = table + (BLOCK2 + pair) * GLYPH;
    for (uint32_t k = 0; k < GLYPH; ++k) out[k] = uint8_t(initial_and_vowel[k] | final[k]);
    return true;
}

void two_byte_glyph(const FontBuffers& fonts, uint16_t code, uint8_t out[32]) {
    std::memset(out, 0, GLYPH);
    int symbol = symbol_glyph_number(uint8_t(code & 0xFF), uint8_t(code >> 8));
    if (symbol >= 0) {
        copy_glyph(fonts.symbol_font, uint32_t(symbol), out);
        return;
    }
    hangul_glyph_from_table(far_bytes(fonts.hangul_table, TABLE_GLYPHS * GLYPH), code, out);
}
