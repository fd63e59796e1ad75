/*
 * Runs a modal symbol grid in which keys move a cursor, turn pages and collect two-byte codes into
 * a zero-terminated string. pick_symbol draws the windows and reads the keys, move_symbol_cursor
 * changes the cell, and symbol_cell_code turns page and cell into a code for both the drawing and
 * the result. They share symbol_picker_state, where the page and cell outlive a call while the
 * gathered string is emptied at each opening.
 */
#include "symbols/symbol_picker.h"

#include <cstring>

#include "keyboard/keys.h"
#include "screen/attr_stack.h"
#include "screen/cursors.h"
#include "screen/driver_calls.h"
#include "screen/johab.h"
#include "screen/text.h"
#include "screen/video_driver.h"
#include "screen/windows.h"

constinit SymbolPickerState symbol_picker_state;

namespace {

// The grid's top-left cell on the screen and the row of gathered symbols.
constexpr uint16_t GRID_COL = 44, GRID_ROW = 4, GRID_RIGHT = 75, GRID_BOTTOM = 15, PICKED_ROW = 17;
constexpr uint16_t TITLE_COL = 34, TITLE_RIGHT = 42;
// A 16-bit argument above this stands for -1.
constexpr uint16_t BEFORE_FIRST = 6000;
// Page 0 names the system's own glyphs (lead byte 0xD4) in its first eight rows.
constexpr uint16_t OWN_GLYPHS = 0x80D4, OWN_GLYPH_ROWS = 8;
constexpr uint16_t FULL_WIDTH_SPACE = 0x31D9;
constexpr uint16_t PICKED_SHOWN = 30;  // bytes of the gathered row that fit on the screen

constexpr auto KEY_LINE = to_johab("사용글쇠  [Space] [+] [BackSp] [Return] [PaUp] [PaDn]");
// The titles share one array type, taken from the last of them. Each is four two-byte Hangul and a
// slash, nine bytes that fill columns 34 to 42.
constexpr decltype(to_johab("일/러시아")) TITLES[SYMBOL_PAGES] = {
    to_johab("그림/괘선"), to_johab("도형/마크"), to_johab("영문/한글"), to_johab("로마/괘선"),
    to_johab("기호/라틴"), to_johab("라틴/일본"), to_johab("일/러시아"),
};

uint16_t page_rows(uint16_t page) { return page == 0 ? OWN_GLYPH_ROWS : SYMBOL_ROWS; }

void invert_title() {
    drv_invert_region(TITLE_COL, uint16_t(GRID_ROW + symbol_page), TITLE_RIGHT, uint16_t(GRID_ROW + symbol_page));
}

// Inverting a title a second time restores it, so the first call must still see the old page
// number and the second the new one.
void turn_page(uint16_t page) {
    invert_title();
    symbol_page = page;
    invert_title();
    draw_symbol_page();
}


// n counts bytes, two per symbol. At n = 250 the last symbol takes bytes 250 and 251 and the
// terminator byte 252, the end of the array; at 252 nothing more is taken. Neither byte of a cell
// code is 0, so strlen finds the true end.
void gather() {
    uint16_t n = uint16_t(std::strlen(picked_symbols));
    if (n / 2 >= MAX_PICKED_SYMBOLS) return;
    update_symbol_code();
    picked_symbols[n] = char(symbol_code & 0xFF);
    picked_symbols[n + 1] = char(symbol_code >> 8);
    picked_symbols[n + 2] = 0;
    draw_picked_symbols();
}

void drop_last_gathered() {
    uint16_t n = uint16_t(std::strlen(picked_symbols));
    if (n == 0) return;
    picked_symbols[n - 2] = 0;
    draw_picked_symbols();
}

// Reverse order of opening, each with its own kind of close: a window record does not say how far
// the saved rectangle reached beyond the corners.
void close_picker() {
    close_window();
    close_plain_window();
}

}  // namespace

// On page 0 the high byte is 0x80 plus the cell number: row 2, col 3 is cell 35 and gives 0xA3D4.
// Rows 8 to 11 all give the code of the top-left cell.
uint16_t symbol_cell_code(uint16_t page, uint16_t row, uint16_t col) {
    if (page == 0) {
        if (row >= OWN_GLYPH_ROWS) return OWN_GLYPHS;
        return uint16_t((16 * row + col) * 256 + OWN_GLYPHS);
    }
    // The first and last cells of each half stay empty: each half is one 94-character row.
    if ((row == 0 && col == 0) || (row == 5 && col == 15) || (row == 6 && col == 0) || (row == 11 && col == 15))
        return FULL_WIDTH_SPACE;
    // The high byte runs 0x31-0x7E and then 0x91-0xFE, leaving out 0x7F-0x90. Row 4, col 15 starts
    // as 0x7F and becomes 0x91; row 5, col 14 goes from 0x8E to 0xA0; row 6, col 1 goes from 0x91
    // to 0xA1, so the sequence has no break between the halves.
    uint16_t t = uint16_t(16 * row + col + 0x30);
    if (t > 0x90) t = uint16_t(t + 0x10);
    else if (t >= 0x7F) t = uint16_t(t + 0x12);
    return uint16_t(t * 256 + 0xD8 + page);
}

// Moving the cursor does not refresh symbol_code, so this must run before the code is read.
void update_symbol_code() { symbol_code = symbol_cell_code(symbol_page, symbol_row, symbol_col); }

// A step off the top or bottom ignores col and shifts the current column instead: up from row 0,
// col 5 lands on row 11, col 4. A step off a side shifts the row: left from row 3, col 0 lands on
// row 2, col 15.
void move_symbol_cursor(uint16_t col, uint16_t row) {
    if (row > BEFORE_FIRST) {
        symbol_row = SYMBOL_ROWS - 1;
        symbol_col = uint16_t(symbol_col - 1);
    } else if (row >= SYMBOL_ROWS) {
        symbol_row = 0;
        symbol_col = uint16_t(symbol_col + 1);
    } else {
        symbol_row = row;
        if (col > BEFORE_FIRST) {
            symbol_col = SYMBOL_COLS - 1;
            symbol_row = uint16_t(row - 1);
        } else if (col >= SYMBOL_COLS) {
            symbol_col = 0;
            symbol_row = uint16_t(row + 1);
        } else {
            symbol_col = col;
        }
    }
    // The shifted coordinate may itself have left the grid: left from the top-left cell makes the
    // row 0xFFFF, which becomes 11, so the cursor ends in the bottom-right cell.
    if (symbol_row > BEFORE_FIRST) symbol_row = SYMBOL_ROWS - 1;
    else if (symbol_row >= SYMBOL_ROWS) symbol_row = 0;
    if (symbol_col > BEFORE_FIRST) symbol_col = SYMBOL_COLS - 1;
    else if (symbol_col >= SYMBOL_COLS) symbol_col = 0;
}

void draw_symbol_page() {
    attr_push(drv_attribute);
    drv_attribute = 0;
    // Page 0 fills only eight rows; without the clear, the last four would keep symbols of the
    // page shown before.
    drv_clear_region(GRID_COL, GRID_ROW, GRID_RIGHT, GRID_BOTTOM);
    for (uint16_t i = 0; i < page_rows(symbol_page); ++i)
        for (uint16_t j = 0; j < SYMBOL_COLS; ++j)
            drv_put_hangul(uint16_t(GRID_COL + 2 * j), uint16_t(GRID_ROW + i), symbol_cell_code(symbol_page, i, j));
    drv_attribute = attr_pop();
}

void draw_picked_symbols() {
    attr_push(drv_attribute);
    drv_attribute = 0;
    uint16_t n = uint16_t(std::strlen(picked_symbols));
    drv_clear_region(GRID_COL, PICKED_ROW, GRID_RIGHT, PICKED_ROW);
    // A long row shows its end, followed by the two-cell mark.
    uint16_t shown = n <= PICKED_SHOWN ? n : PICKED_SHOWN;
    // Both lengths are even, so the text starts on a first byte. With 20 symbols n is 40, and the
    // last 15 are drawn from byte 10. The 30 columns and the mark end exactly at GRID_RIGHT.
    put_text(GRID_COL, PICKED_ROW, picked_symbols + (n - shown));
    drv_flip_english_cursor(uint16_t(GRID_COL + shown), PICKED_ROW);
    drv_flip_english_cursor(uint16_t(GRID_COL + shown + 1), PICKED_ROW);
    drv_attribute = attr_pop();
}

uint16_t pick_symbol() {
    attr_push(drv_attribute);
    open_plain_window(0, last_row, last_col, last_row);
    drv_attribute = 0;
    drv_clear_region(0, last_row, last_col, last_row);
    char key_line[sizeof KEY_LINE.bytes];
    std::memcpy(key_line, KEY_LINE.bytes, sizeof key_line);
    put_text_centered(last_row, key_line);
    drv_attribute = 1;
    // With its shadow this saves columns 32 to 79 and rows 3 to 19, just inside the narrowest
    // screen the driver loader accepts.
    open_window(32, 3, 77, 18);
    for (uint16_t page = 0; page < SYMBOL_PAGES; ++page)
        put_text(TITLE_COL, uint16_t(GRID_ROW + page), TITLES[page].c_str());
    draw_symbol_page();
    drv_attribute = attr_pop();
    invert_title();
    picked_symbols[0] = 0;
    draw_picked_symbols();
    for (;;) {
        blink_hangul_cursor_wide(uint16_t(GRID_COL + 2 * symbol_col), uint16_t(GRID_ROW + symbol_row));
        get_key();
        classify_command_key();
        if (command_key == 1) break;
        switch (key_code) {
        case KEY_UP:
        case KEY_CTRL_E:
        case KEY_CTRL_W:
        case KEY_CTRL_A:
        case KEY_CTRL_LEFT: move_symbol_cursor(symbol_col, uint16_t(symbol_row - 1)); break;
        case KEY_DOWN:
        case KEY_CTRL_X:
        case KEY_CTRL_Z:
        case KEY_CTRL_F:
        case KEY_CTRL_RIGHT: move_symbol_cursor(symbol_col, uint16_t(symbol_row + 1)); break;
        case KEY_LEFT:
        case KEY_CTRL_S: move_symbol_cursor(uint16_t(symbol_col - 1), symbol_row); break;
        case KEY_RIGHT:
        case KEY_CTRL_D: move_symbol_cursor(uint16_t(symbol_col + 1), symbol_row); break;
        case KEY_HOME: move_symbol_cursor(0, 0); break;
        case KEY_END: move_symbol_cursor(SYMBOL_COLS - 1, SYMBOL_ROWS - 1); break;
        case KEY_PGDN:
        case KEY_CTRL_C: turn_page(symbol_page == SYMBOL_PAGES - 1 ? 0 : uint16_t(symbol_page + 1)); break;
        case KEY_PGUP:
        case KEY_CTRL_R: turn_page(symbol_page == 0 ? uint16_t(SYMBOL_PAGES - 1) : uint16_t(symbol_page - 1)); break;
        case KEY_SPACE:
            gather();
            move_symbol_cursor(uint16_t(symbol_col + 1), symbol_row);
            break;
        case KEY_PLUS: gather(); break;
        case KEY_BACKSPACE: drop_last_gathered(); break;
        case KEY_ESC: close_picker(); return 0;
        default: break;
        }
        // A break inside the switch leaves only the switch, so Enter has to be tested here to end
        // the loop.
        if (key_code == KEY_ENTER) break;
    }
    close_picker();
    // The result is the symbol under the cursor, whether or not it was gathered; the gathered ones
    // stay in picked_symbols for the caller.
    update_symbol_code();
    return command_key == 1 ? 0 : symbol_code;
}

// Assigning in place keeps the header's references to the single fields valid.
void symbol_picker_reset() { symbol_picker_state = SymbolPickerState{}; }
