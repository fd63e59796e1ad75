// Styles derived from a composable source: a row-wise slant commutes with OR, and so does a
// one-pixel thickening nearly (it leaves one-pixel gaps open, which only matters where two
// pieces come within two pixels of each other), so a styled source still takes apart into
// pieces about as well as the original.
#pragma once

#include <map>

#include "korean_forms.h"
#include "sources.h"

enum class Style { regular, bold, slant, bold_slant };

const char* style_name(Style s);
Glyph16 styled(const Glyph16& g, Style s);
KoreanSource styled(const KoreanSource& source, Style s);

// Compatibility jamo (U+3131 ...) of the initials 1-19.
extern const uint32_t INITIAL_JAMO[20];

// The syllables and compatibility jamo of GNU Unifont (missing glyphs stay blank).
KoreanSource unifont_korean_source(const std::map<uint32_t, UnifontGlyph>& unifont);

// The syllables and compatibility jamo of a Baekmuk font (by code point, in their cells): the
// 2,350 syllables of KS X 1001; the other syllables are marked absent.
KoreanSource baekmuk_korean_source(const std::map<uint32_t, UnifontGlyph>& baekmuk);
extern int BOLD_GAP_STEM_ROWS;
