// One glyph of a font fontgen writes: its code point, 8 or 16 columns of 16 rows, its name.
#pragma once

#include <cstdint>
#include <string>

#include "sources.h"

struct NamedGlyph {
    uint32_t code = 0;
    bool wide = false;  // 16 columns, else 8 in the left byte of each row
    Glyph16 bits{};
    std::string name;
};
