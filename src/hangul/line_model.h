// The line model shared by the two line editors and the editing keys: a 256-byte line, the
// kind of every byte, and the view of it in the editor window.
#pragma once

#include <cstdint>

constexpr uint16_t LINE_SIZE = 256;
constexpr uint16_t LINE_LAST = 255;

// line_kind values.
enum : uint8_t { KIND_SINGLE = 0, KIND_FIRST = 1, KIND_SECOND = 2 };

extern uint8_t line_buf[LINE_SIZE];   // spaces after the text; not terminated while editing
extern uint8_t line_kind[LINE_SIZE];  // per byte: single, first or second of a two-byte character
extern uint16_t scroll_offset;        // buffer position shown in the first cell of the text area
extern uint16_t cursor_cell;          // cursor cell in the text area, 0 ... view_width
extern uint16_t view_left, view_right, view_width;
extern uint16_t edit_row;             // top row of the window: prompt one below, text two below
extern uint16_t fresh_text;           // 1 until the first key of an edit has been handled

// The cursor's buffer position, scroll_offset + cursor_cell.
uint16_t cursor_pos();

void clear_line();
void draw_line();
void place_cursor(uint16_t p);
// Inserts syllable_code at the cursor as one two-byte character.
void insert_syllable();
// Inserts a two-byte character (first byte in the low 8 bits) at the cursor, pushing the rest
// of the line towards position 255. At position 255 there is no room: beep, insert nothing,
// result 0.
uint16_t insert_two_byte(uint16_t code);

void line_model_reset();
