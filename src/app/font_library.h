// The two font lists and the library file vekfont.lib.
#pragma once

#include <cstdint>

uint16_t load_font_library();
uint16_t save_font_library();
