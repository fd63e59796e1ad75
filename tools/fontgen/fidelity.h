// How faithfully and legibly the driver redraws a built Korean font: the file goes through the
// program's own loader into a glyph table, and every syllable is drawn from it the way the
// driver draws it.
#pragma once

#include <string>
#include <vector>

#include "legibility.h"

// The 11,172 syllables drawn from dir/name loaded as a font file; throws std::runtime_error
// when the loader refuses it.
std::vector<Glyph16> draw_font_file(const std::string& dir, const std::string& name);

Legibility measure_font_file(const std::string& dir, const std::string& name, const KoreanSource& source);
