#include "app/font_library.h"

// The lists and their file come with the font-list manager; until then both lists are empty.
uint16_t load_font_library() { return 1; }
uint16_t save_font_library() { return 0; }
