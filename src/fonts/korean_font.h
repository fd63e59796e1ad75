// Korean font files and the Hangul glyph table the driver draws syllables from.
#pragma once

#include <cstdint>

// 1 when the HangulGlyphTable now holds the font at path (12,800, 11,520, 15,584 or 29,184
// bytes), 0 otherwise; after a failure the table still holds the previous font.
uint16_t load_korean_font(const char* path);
