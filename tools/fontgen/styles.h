// Styles derived from a composable source: a one-pixel thickening and a row-wise slant both
// commute with OR, so a styled source still takes apart into pieces as well as the original.
#pragma once

#include <map>

#include "korean_forms.h"
#include "sources.h"

enum class Style { regular, bold, slant, bold_slant };

const char* style_name(Style s);
Glyph16 styled(const Glyph16& g, Style s);
KoreanSource styled(const KoreanSource& source, Style s);

// The syllables and compatibility jamo of GNU Unifont (missing glyphs stay blank).
KoreanSource unifont_korean_source(const std::map<uint32_t, UnifontGlyph>& unifont);
