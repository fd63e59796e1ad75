// Shared set-up of the manager's screen tests: a headless screen with our test English font and
// noise in the Hangul and symbol buffers, so that every two-byte code draws a glyph of its own.
#pragma once

#include <cstdint>
#include <string>

#include "support/machine.h"

// The byte a blank cell holds when drawn with attribute a (the driver decides how 0 and 1 look).
uint8_t blank_byte(uint16_t attribute);
// start_test_screen, noise fonts, list bottoms as start-up sets them.
void start_app_screen();
// Entries "F<i>.KOR" / "F<i>.ENG" with pictures of a pattern of their own.
void fill_list(uint16_t area, uint16_t count);
uint8_t picture_byte(uint16_t area, uint16_t slot, int i);
// True when the cells from (col, row) on show exactly what put_text draws of the UTF-8 text
// (converted by iconv) with the given attribute. The cells are redrawn in place for the check.
bool shows_text(uint16_t col, uint16_t row, const std::string& utf8, uint16_t attribute);
// True when the cell holds the picture cell c of a slot.
bool shows_picture_cell(uint16_t col, uint16_t row, uint16_t area, uint16_t slot, int c);
bool cell_is_blank(uint16_t col, uint16_t row, uint16_t attribute);
// Number of 5000 Hz beeps in the tone log.
int beeps();
