// Korean font files and the Hangul glyph table the driver draws syllables from.
//
// Three file forms hold jamo pieces in several position sets; the table keeps every
// initial-plus-vowel combination ready made (composed once at load time by OR-ing the two
// pieces) and the final consonants apart, for the driver to OR in when it draws. The fourth
// form holds the composed glyphs already and is only rearranged.
#pragma once

#include <cstdint>

#include "fontformat/hangul_table.h"

// 1 when the HangulGlyphTable now holds the font at path (12,800, 11,520, 15,584 or 29,184
// bytes), 0 otherwise; after a failure the table still holds the previous font.
uint16_t load_korean_font(const char* path);

// The loaders behind it; each opens the file itself and returns 1 or 0.
uint16_t load_jamo_font_10x4x4(const char* path);
uint16_t load_jamo_font_8x4x4(const char* path);
uint16_t load_glyph_table_file(const char* path);

// Builds the whole HangulGlyphTable from a 12,800-byte jamo-set font in the 10-set layout.
void compose_hangul_table(const uint8_t* font);
