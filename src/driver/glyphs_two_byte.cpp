#include <cstring>

#include "driver/glyph_layout.h"
#include "driver/glyphs.h"

namespace {

constexpr uint32_t GLYPH = 32;
constexpr uint32_t BLOCK2 = 440, BLOCK3 = 880;

bool copy_glyph(FarPtr base, uint32_t number, uint8_t out[32]) {
    const uint8_t* src = far_bytes(base.advanced(number * GLYPH), GLYPH);
    if (src) std::memcpy(out, src, GLYPH);
    return src != nullptr;
}

}  // namespace

// A syllable without a final is one ready glyph of block 1; one with a final is its
// initial-plus-vowel glyph of block 2 ORed with the final from the set its vowel takes.
void two_byte_glyph(const FontBuffers& fonts, uint16_t code, uint8_t out[32]) {
    std::memset(out, 0, GLYPH);
    uint8_t lead = uint8_t(code & 0xFF), trail = uint8_t(code >> 8);
    int symbol = symbol_glyph_number(lead, trail);
    if (symbol >= 0) {
        copy_glyph(fonts.symbol_font, uint32_t(symbol), out);
        return;
    }
    JamoIndices j;
    if (!johab_jamo(uint16_t(lead << 8 | trail), j)) return;
    uint32_t pair = uint32_t(j.initial * 22 + j.vowel);
    if (j.final == 0) {
        copy_glyph(fonts.hangul_table, pair, out);
        return;
    }
    uint8_t final[GLYPH];
    if (!copy_glyph(fonts.hangul_table, BLOCK2 + pair, out)) return;
    if (!copy_glyph(fonts.hangul_table, BLOCK3 + uint32_t(final_set_for_vowel[j.vowel]) * 27 + uint32_t(j.final - 1),
                    final))
        return std::memset(out, 0, GLYPH), void();
    for (uint32_t k = 0; k < GLYPH; ++k) out[k] |= final[k];
}
