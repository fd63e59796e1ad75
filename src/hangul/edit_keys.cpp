#include "hangul/edit_keys.h"

#include <cstring>

#include "hangul/line_model.h"
#include "keyboard/keys.h"
#include "keyboard/tones.h"
#include "screen/driver_calls.h"
#include "symbols/symbol_picker.h"

namespace {

// Letters, digits and every byte from 0x80 (both halves of two-byte characters) make words.
bool is_word_byte(uint8_t b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 0x80;
}

void blank_from(uint16_t p) {
    for (; p < LINE_SIZE; ++p) {
        line_buf[p] = ' ';
        line_kind[p] = KIND_SINGLE;
    }
}

void char_left() {
    uint16_t pos = cursor_pos();
    if (pos == 0) beep();
    else place_cursor(uint16_t(pos - 1));
}

void char_right() {
    uint16_t pos = cursor_pos();
    if (pos == LINE_LAST) beep();
    else place_cursor(uint16_t(pos + 1));
}

void word_left() {
    uint16_t i = cursor_pos();
    while (i > 0 && !is_word_byte(line_buf[i - 1])) --i;
    while (i > 0 && is_word_byte(line_buf[i - 1])) --i;
    place_cursor(i);
}

void word_right() {
    uint16_t i = cursor_pos();
    if (rest_is_blank(i) == 0) {
        while (i < LINE_LAST && is_word_byte(line_buf[i])) ++i;
        if (rest_is_blank(i) == 0)
            while (i < LINE_LAST && !is_word_byte(line_buf[i])) ++i;
    }
    place_cursor(i);
}

void delete_before() {
    uint16_t pos = cursor_pos();
    if (pos == 0) {
        beep();
        return;
    }
    uint16_t width = line_kind[pos - 1] == KIND_SECOND ? 2 : 1;
    std::memmove(line_buf + pos - width, line_buf + pos, size_t(LINE_SIZE - pos));
    std::memmove(line_kind + pos - width, line_kind + pos, size_t(LINE_SIZE - pos));
    blank_from(uint16_t(LINE_SIZE - width));
    place_cursor(uint16_t(pos - width));
}

void delete_at() {
    uint16_t pos = cursor_pos();
    uint16_t width = line_kind[pos] == KIND_SINGLE ? 1 : 2;
    std::memmove(line_buf + pos, line_buf + pos + width, size_t(LINE_SIZE - pos - width));
    std::memmove(line_kind + pos, line_kind + pos + width, size_t(LINE_SIZE - pos - width));
    blank_from(uint16_t(LINE_SIZE - width));
}

void insert_symbol(uint16_t allow_symbols) {
    if (allow_symbols == 0) return;
    // A two-byte symbol has no room at the last position: refuse before the picker opens.
    if (cursor_pos() >= LINE_LAST) {
        beep();
        key_code = 0;  // rewrites key_code for the line editor: no key, the edit goes on
        return;
    }
    uint16_t code = pick_symbol();
    if (code != 0) insert_two_byte(code);
    // Rewrites key_code for the line editor: the key that closed the picker ends no edit.
    key_code = 0;
}

void convert_at_cursor() {
    uint16_t pos = cursor_pos();
    if (line_kind[pos] == KIND_FIRST) {
        if (convert_char_hook(line_buf + pos, uint16_t(view_left + cursor_cell + 1), uint16_t(edit_row + 3)) != 0)
            place_cursor(uint16_t(pos + 1));
        drv_attribute = 1;
    }
    key_code = 0;  // rewrites key_code for the line editor: no key, the edit goes on
}

void insert_char() {
    uint16_t pos = cursor_pos();
    if (fresh_text == 1) {
        // The first typed character replaces the initial text.
        clear_line();
        pos = 0;
    } else {
        std::memmove(line_buf + pos + 1, line_buf + pos, size_t(LINE_LAST - pos));
        std::memmove(line_kind + pos + 1, line_kind + pos, size_t(LINE_LAST - pos));
    }
    if (line_kind[LINE_LAST] == KIND_FIRST) {
        line_kind[LINE_LAST] = KIND_SINGLE;
        line_buf[LINE_LAST] = ' ';
    }
    line_buf[pos] = uint8_t(key_char);
    line_kind[pos] = KIND_SINGLE;
    if (pos < LINE_LAST) place_cursor(uint16_t(pos + 1));
}

}  // namespace

uint16_t rest_is_blank(uint16_t p) {
    for (; p < LINE_LAST; ++p)
        if (line_buf[p] != ' ') return 0;
    return 1;
}

uint16_t line_end() {
    uint16_t i = LINE_LAST;
    while (i > 0 && line_buf[i] == ' ' && line_kind[i] == KIND_SINGLE) --i;
    return line_buf[i] != ' ' ? uint16_t(i + 1) : i;
}

// This system converts nothing; it only lets the cursor move past the character.
uint16_t convert_char_hook(uint8_t*, uint16_t, uint16_t) { return 1; }

void apply_edit_key(uint16_t allow_symbols) {
    // Shift-Space switches the input mode in the Hangul editor and is no editing key.
    if (key_char == KEY_SPACE && shift_pressed() == 1) return;
    switch (key_code) {
    case KEY_CTRL_A:
    case KEY_CTRL_LEFT: word_left(); break;
    case KEY_CTRL_F:
    case KEY_CTRL_RIGHT: word_right(); break;
    case KEY_CTRL_S:
    case KEY_LEFT: char_left(); break;
    case KEY_CTRL_D:
    case KEY_RIGHT: char_right(); break;
    case KEY_HOME: place_cursor(0); break;
    case KEY_END: place_cursor(line_end()); break;
    case KEY_BACKSPACE: delete_before(); break;
    case KEY_CTRL_G:
    case KEY_DEL: delete_at(); break;
    case KEY_CTRL_Y:
        clear_line();
        place_cursor(0);
        break;
    case KEY_ALT_G:
    case KEY_F4: insert_symbol(allow_symbols); break;
    case KEY_F9: convert_at_cursor(); break;
    case KEY_ENTER:
    case KEY_ESC: break;
    default:
        if (key_code >= 32 && key_code <= 127) insert_char();
        break;
    }
}
