// The editing keys of both line editors: what the current key does to the line model.
#pragma once

#include <cstdint>

// Carries out the current key (key_code, key_char) on the line. allow_symbols is 1 when Alt-G
// and F4 may open the symbol picker. Sets key_code to 0 after the picker or F9, so that a key
// read inside them does not end the edit. Does not redraw.
void apply_edit_key(uint16_t allow_symbols);

// 1 when line_buf positions p ... 254 all hold spaces (position 255 is not examined).
uint16_t rest_is_blank(uint16_t p);
// The position just behind the last non-space byte: 0 on a blank line, 256 when position 255
// holds a non-space.
uint16_t line_end();
// Hands the two-byte character at `character` (col, row: the cell below its second half) to
// the conversion hook; nonzero when it was dealt with and the cursor is to move past it.
uint16_t convert_char_hook(uint8_t* character, uint16_t col, uint16_t row);
