#include "hangul/line_model.h"

#include <cstring>

#include "hangul/hangul_input.h"
#include "keyboard/tones.h"
#include "screen/driver_calls.h"

constinit LineModelState line_model_state;

uint16_t cursor_pos() { return uint16_t(scroll_offset + cursor_cell); }

void clear_line() {
    std::memset(line_buf, ' ', sizeof line_buf);
    std::memset(line_kind, KIND_SINGLE, sizeof line_kind);
    scroll_offset = cursor_cell = 0;
}

void draw_line() {
    const uint16_t row = uint16_t(edit_row + 2);
    uint16_t first = 0, last = uint16_t(view_width + 1);
    // A character cut by either edge of the view is shown as a space, never by halves.
    if (line_kind[scroll_offset] == KIND_SECOND) {
        drv_put_char(view_left, row, ' ');
        first = 1;
    }
    if (line_kind[scroll_offset + view_width] == KIND_FIRST) {
        drv_put_char(view_right, row, ' ');
        last = view_width;
    }
    draw_cells(first, last, 0);
}

void draw_cells(uint16_t from, uint16_t to, uint16_t shift) {
    const uint16_t row = uint16_t(edit_row + 2);
    for (uint16_t k = from; k < to;) {
        uint16_t p = uint16_t(scroll_offset + k - shift);
        if (line_kind[p] == KIND_SINGLE) {
            drv_put_char(uint16_t(view_left + k), row, line_buf[p]);
            k = uint16_t(k + 1);
        } else {
            drv_put_hangul(uint16_t(view_left + k), row, uint16_t(line_buf[p] | line_buf[p + 1] << 8));
            k = uint16_t(k + 2);
        }
    }
}

void place_cursor(uint16_t p) {
    const uint16_t pos = cursor_pos();
    if (p > LINE_LAST) {
        beep();
        p = LINE_LAST;
    }
    // Never rest on a second byte: land on the first byte moving left, behind it moving right.
    if (line_kind[p] == KIND_SECOND) {
        if (pos >= p) {
            p = uint16_t(p - 1);
        } else if (p == LINE_LAST) {
            beep();
            p = uint16_t(p - 1);
        } else {
            p = uint16_t(p + 1);
        }
    }
    if (p < scroll_offset) {
        scroll_offset = p;
        cursor_cell = 0;
    } else if (p < scroll_offset + view_width) {
        cursor_cell = uint16_t(p - scroll_offset);
    } else {
        cursor_cell = view_width;
        scroll_offset = uint16_t(p - view_width);
    }
    // A two-byte character under the cursor in the last cell would be cut: scroll it into view.
    if (cursor_cell == view_width && line_kind[p] == KIND_FIRST) {
        scroll_offset = uint16_t(scroll_offset + 1);
        cursor_cell = uint16_t(cursor_cell - 1);
    }
}

uint16_t insert_two_byte(uint16_t code) {
    const uint16_t pos = cursor_pos();
    if (pos >= LINE_LAST) {
        beep();
        return 0;
    }
    std::memmove(line_buf + pos + 2, line_buf + pos, size_t(LINE_SIZE - pos - 2));
    std::memmove(line_kind + pos + 2, line_kind + pos, size_t(LINE_SIZE - pos - 2));
    // A first byte pushed to the end without its second byte is lost with it.
    if (line_kind[LINE_LAST] == KIND_FIRST) {
        line_kind[LINE_LAST] = KIND_SINGLE;
        line_buf[LINE_LAST] = ' ';
    }
    line_buf[pos] = uint8_t(code & 0xFF);
    line_buf[pos + 1] = uint8_t(code >> 8);
    line_kind[pos] = KIND_FIRST;
    line_kind[pos + 1] = KIND_SECOND;
    if (pos < LINE_LAST - 1) place_cursor(uint16_t(pos + 2));
    return 1;
}

void insert_syllable() { insert_two_byte(syllable_code); }
