// The line model shared by the two line editors and the editing keys: a 256-byte line, the
// kind of every byte, and the view of it in the editor window.
#pragma once

#include <cstdint>

constexpr uint16_t LINE_SIZE = 256;
constexpr uint16_t LINE_LAST = 255;

// line_kind values.
enum : uint8_t { KIND_SINGLE = 0, KIND_FIRST = 1, KIND_SECOND = 2 };

// The line and its view; an empty line (all spaces) and no view at power-on.
struct LineModelState {
    uint8_t line_buf[LINE_SIZE] = {};   // spaces after the text; not terminated while editing
    uint8_t line_kind[LINE_SIZE] = {};  // per byte: single, first or second of a two-byte character
    uint16_t scroll_offset = 0;         // buffer position shown in the first cell of the text area
    uint16_t cursor_cell = 0;           // cursor cell in the text area, 0 ... view_width
    uint16_t view_left = 0, view_right = 0, view_width = 0;
    uint16_t edit_row = 0;              // top row of the window: prompt one below, text two below
    uint16_t fresh_text = 0;            // 1 until the first key of an edit has been handled

    constexpr LineModelState() {
        for (uint8_t& b : line_buf) b = ' ';
    }
};
static_assert(KIND_SINGLE == 0, "an empty line's kinds are the zeros of a fresh state");
extern LineModelState line_model_state;

inline constexpr uint8_t (&line_buf)[LINE_SIZE] = line_model_state.line_buf;
inline constexpr uint8_t (&line_kind)[LINE_SIZE] = line_model_state.line_kind;
inline constexpr uint16_t& scroll_offset = line_model_state.scroll_offset;
inline constexpr uint16_t& cursor_cell = line_model_state.cursor_cell;
inline constexpr uint16_t& view_left = line_model_state.view_left;
inline constexpr uint16_t& view_right = line_model_state.view_right;
inline constexpr uint16_t& view_width = line_model_state.view_width;
inline constexpr uint16_t& edit_row = line_model_state.edit_row;
inline constexpr uint16_t& fresh_text = line_model_state.fresh_text;

// The cursor's buffer position, scroll_offset + cursor_cell.
uint16_t cursor_pos();

void clear_line();
void draw_line();
// Draws the view's cells from ... to - 1 of the text row from line_buf, each character shift
// cells right of its own place; a two-byte character takes two cells.
void draw_cells(uint16_t from, uint16_t to, uint16_t shift);
void place_cursor(uint16_t p);
// Inserts syllable_code at the cursor as one two-byte character.
void insert_syllable();
// Inserts a two-byte character (first byte in the low 8 bits) at the cursor, pushing the rest
// of the line towards position 255. At position 255 there is no room: beep, insert nothing,
// result 0.
uint16_t insert_two_byte(uint16_t code);
