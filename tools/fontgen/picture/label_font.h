// The font the pictures' labels are drawn in: the console font Lat15-VGA16 for what it has,
// GNU Unifont for the rest (Hangul among it), both from their Debian packages; a character
// neither has is drawn as a box.
#pragma once

#include <cstdint>

#include "sources.h"

struct LabelGlyph {
    bool wide = false;
    Glyph16 bits{};
};

LabelGlyph label_glyph(uint32_t code);
