// The symbol picker: seven pages of two-byte symbols.
#pragma once

#include <cstdint>

constexpr uint16_t SYMBOL_PAGES = 7, SYMBOL_ROWS = 12, SYMBOL_COLS = 16;
constexpr uint16_t MAX_PICKED_SYMBOLS = 126;

// Page 0, the top-left cell and nothing gathered at power-on.
struct SymbolPickerState {
    uint16_t symbol_page = 0;  // page shown, 0-6; kept between calls
    uint16_t symbol_row = 0;   // cursor cell, kept between calls
    uint16_t symbol_col = 0;
    uint16_t symbol_code = 0;  // code under the cursor, set by update_symbol_code
    char picked_symbols[2 * MAX_PICKED_SYMBOLS + 1] = {};  // gathered during one call
};
extern SymbolPickerState symbol_picker_state;

inline constexpr uint16_t& symbol_page = symbol_picker_state.symbol_page;
inline constexpr uint16_t& symbol_row = symbol_picker_state.symbol_row;
inline constexpr uint16_t& symbol_col = symbol_picker_state.symbol_col;
inline constexpr uint16_t& symbol_code = symbol_picker_state.symbol_code;
inline constexpr char (&picked_symbols)[2 * MAX_PICKED_SYMBOLS + 1] = symbol_picker_state.picked_symbols;

// The chosen symbol (first byte in the low 8 bits), or 0 when none was chosen. key_code holds
// the key that ended the picker (13, 27 or a command key).
uint16_t pick_symbol();

// The code of grid cell (row, col) on a page; empty cells give the page's filler.
uint16_t symbol_cell_code(uint16_t page, uint16_t row, uint16_t col);
// Moves the cursor; either argument may lie one step outside the grid (-1, 16 or 12), and
// the cursor then wraps through the grid row by row or column by column.
void move_symbol_cursor(uint16_t col, uint16_t row);
void draw_symbol_page();
void draw_picked_symbols();
void update_symbol_code();

// Back to the power-on state.
void symbol_picker_reset();
