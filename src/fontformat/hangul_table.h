// The 31,616-byte Hangul glyph table built from the Korean font file forms (glyph_layout.h), as
// pure byte work: the program's font loaders use it to fill the table the driver draws from, and
// the terminal driver to read the other fonts of a directory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fontformat/glyph_layout.h"

// Composes the whole table from a 12,800-byte jamo-set font in the 10-set layout.
void compose_table_from_jamo_font(const uint8_t* font, uint8_t* table);
// Widens an 8-set font (its first 11,520 bytes, in a 12,800-byte buffer) to the 10-set layout.
void widen_jamo_font_8_sets(uint8_t* font);
// Rearranges a 29,184-byte composed-glyph font into the table.
void rearrange_glyph_table_font(const uint8_t* font, uint8_t* table);

// The table of a Korean font file's bytes, whichever of the four lengths it has; false for
// any other length.
bool hangul_table_of_font_file(const uint8_t* bytes, size_t length, uint8_t* table);
