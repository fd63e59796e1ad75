// Johab text and line frames on the graphics screen.
#pragma once

#include <cstdint>

// Draws a NUL-terminated Johab string from (col, row) to the right: a byte below 0x80 is one
// cell, a byte from 0x80 up starts a two-byte character of two cells. At most 255 bytes.
void put_text(uint16_t col, uint16_t row, const char* text);
// Cuts the string at its first control character (in the caller's buffer) and centres it.
void put_text_centered(uint16_t row, char* text);
// A single-line box of the line glyphs 128-136 with corners (left, top) and (right, bottom).
void draw_frame(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
