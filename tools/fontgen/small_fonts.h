// The English fonts, the line glyphs and the symbol font.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "sources.h"

using Unifont = std::map<uint32_t, UnifontGlyph>;
using ConsoleFont = std::map<uint32_t, Glyph8>;

// Codes 0-127 in the console font (the PC's pictures below 32 and at 127), then, for a
// 4,096-byte font, codes 128-255 as Latin-1. Glyphs the console font lacks come from Unifont.
std::vector<uint8_t> build_english_font(const ConsoleFont& console, const Unifont& unifont, bool full);

// The 20 line glyphs of codes 128-147.
std::vector<uint8_t> build_line_glyphs(const ConsoleFont& console, const Unifont& unifont);

// The symbol font: box drawing U+2500-257F widened to 16 pixels for lead byte 0xD4, then the
// KS X 1001 symbols of rows 1-12 from Unifont, narrow ones centred. missing counts the
// characters Unifont has no glyph for.
std::vector<uint8_t> build_symbol_font(const Unifont& unifont, int& missing);

// The Unicode character at a KS X 1001 position (row, column 1-94), 0 when there is none.
uint32_t ks_position_unicode(int row, int col);
