// The English font, the line glyphs and the symbol font: read straight into the driver's
// buffers. Each returns 1 on success and 0 on failure, leaving the buffer untouched when the
// length is wrong and no file open in any case.
#pragma once

#include <cstdint>

uint16_t load_english_font(const char* path);  // 4,096 or 2,048 bytes: codes 0-127
uint16_t load_line_glyphs(const char* path);   // exactly 320 bytes: codes 128-147
uint16_t load_symbol_font(const char* path);   // exactly 37,664 bytes
