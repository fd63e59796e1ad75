/*
 * Copies the glyph at code * 16, or leaves it blank when far_bytes yields null.
 */
#include <cstring>

#include "driver/glyphs.h"

void single_byte_glyph(const FontBuffers& fonts, uint8_t code, uint8_t out[16]) {
    std::memset(out, 0, 16);
    if (code > 147) return;
    if (const uint8_t* src = far_bytes(fonts.english_font.advanced(uint32_t(code) * 16), 16))
        std::memcpy(out, src, 16);
}
