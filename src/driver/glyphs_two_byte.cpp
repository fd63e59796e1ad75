#include <cstring>

#include "driver/glyphs.h"

// A first rule until the real decoding lands: a Hangul syllable without a final consonant
// drawn from block 1 of the glyph table by its 5-bit initial and medial codes.
void two_byte_glyph(const FontBuffers& fonts, uint16_t code, uint8_t out[32]) {
    std::memset(out, 0, 32);
    uint16_t johab = uint16_t((code & 0xFF) << 8 | code >> 8);
    if (!(johab & 0x8000)) return;
    int initial = (johab >> 10) & 31, medial = (johab >> 5) & 31, final = johab & 31;
    static const int8_t MEDIAL_INDEX[32] = {-1, -1, 0,  1,  2,  3,  4,  5,  -1, -1, 6,
                                            7,  8,  9,  10, 11, -1, -1, 12, 13, 14, 15,
                                            16, 17, -1, -1, 18, 19, 20, 21, -1, -1};
    int i = initial - 1, v = MEDIAL_INDEX[medial];
    if (i < 0 || i > 19 || v < 0 || final != 1) return;
    if (const uint8_t* src = far_bytes(fonts.hangul_table.advanced(uint32_t(i * 22 + v) * 32), 32))
        std::memcpy(out, src, 32);
}
