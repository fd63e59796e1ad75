// Writing fonts: BDF 2.1, GNU Unifont .hex and PSF 2, all 16 pixels high with the baseline two
// rows above the bottom (as Unifont has it), every glyph under its Unicode code point.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "io/named_glyph.h"

struct OutFont {
    std::string family;   // the XLFD family name ("VEK")
    std::vector<std::string> comments;
    // Further BDF properties, name and value; a value that is not a number is written quoted.
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<NamedGlyph> glyphs;
};

std::string bdf_text(const OutFont& font);
// Lines in code point order.
std::string hex_text(const OutFont& font);
// One cell size for all glyphs: 16 x 16 when any glyph is wide, else 8 x 16; glyphs in the
// given order, each with its code point in the Unicode table.
std::vector<uint8_t> psf2_bytes(const OutFont& font);
