#include "hangul/line_editor.h"

#include <cstring>

#include "hangul/edit_keys.h"
#include "hangul/hangul_input.h"
#include "hangul/line_model.h"
#include "keyboard/input_mode.h"
#include "keyboard/keys.h"
#include "keyboard/tones.h"
#include "screen/attr_stack.h"
#include "screen/cursors.h"
#include "screen/driver_calls.h"
#include "screen/text.h"
#include "screen/video_driver.h"
#include "screen/windows.h"

namespace {

enum class LineKinds { two_byte, single_byte };

// Text-area column of its first cell for a prompt of n bytes.
int view_left_for(int n) {
    if (n < 36) return int(center_col) - 20;
    int left = int(center_col) + 1 - (n + 1) / 2;
    if (left > 3) left -= 3;
    return left;
}

// The window, with its shadow and the saved column beside it, must lie on the screen.
bool window_fits(int left) {
    int right = 2 * int(center_col) - left + 1;
    return left >= 1 && right + 3 <= int(last_col);
}

// Copies the prompt, cut to the longest length at which the window it widens stays on the
// screen; a two-byte character is never cut in half.
void fit_prompt(const char* prompt, char (&out)[LINE_SIZE]) {
    size_t n = strnlen(prompt, LINE_SIZE - 1);
    std::memcpy(out, prompt, n);
    out[n] = 0;
    bool boundary[LINE_SIZE] = {};
    for (size_t i = 0; i < n; i += static_cast<unsigned char>(out[i]) >= 0x80 ? 2 : 1) boundary[i] = true;
    boundary[n] = true;
    size_t keep = n;
    while (keep > 0 && !(boundary[keep] && window_fits(view_left_for(int(keep))))) --keep;
    out[keep] = 0;
}

// Steps 2 to 8 of every edit: the initial text in the line, the window and the view.
void start_edit(const char* prompt, const char* text, LineKinds kinds) {
    clear_line();
    fresh_text = 1;
    // The initial text must be shorter than the line; a longer one is cut to 255 bytes.
    uint16_t len = uint16_t(strnlen(text, LINE_LAST));
    std::memcpy(line_buf, text, len);
    if (kinds == LineKinds::two_byte) {
        for (uint16_t p = 0; p < len;) {
            if (line_buf[p] < 0x80) {
                p = uint16_t(p + 1);
            } else if (p + 1 < len) {
                line_kind[p] = KIND_FIRST;
                line_kind[p + 1] = KIND_SECOND;
                p = uint16_t(p + 2);
            } else {
                // A first byte that ends the text has no second byte: the half character is
                // dropped, so the cursor behind the text never rests on a second byte.
                line_buf[p] = ' ';
                len = p;
            }
        }
    }
    char shown[LINE_SIZE];
    fit_prompt(prompt, shown);
    uint16_t prompt_len = uint16_t(std::strlen(shown));
    view_left = uint16_t(view_left_for(prompt_len));
    edit_row = center_row;
    view_right = uint16_t(2 * center_col - view_left + 1);
    open_window(uint16_t(view_left - 1), edit_row, uint16_t(view_right + 1), uint16_t(edit_row + 3));
    put_text_centered(uint16_t(edit_row + 1), shown);
    view_width = uint16_t(view_right - view_left);
    if (len > view_width) {
        scroll_offset = uint16_t(len - view_width);
        cursor_cell = view_width;
    } else {
        scroll_offset = 0;
        cursor_cell = len;
    }
    draw_line();
    input_state = COMPOSE_IDLE;
}

// The initial text is shown inverted until the first key has been handled.
void invert_selection() {
    if (fresh_text == 1 && cursor_cell != 0)
        drv_invert_region(view_left, uint16_t(edit_row + 2), uint16_t(view_left + cursor_cell - 1),
                          uint16_t(edit_row + 2));
}

// The first of these keys only takes the selection away and leaves the initial text.
bool keeps_initial_text() {
    return fresh_text == 1 && (key_code == KEY_CTRL_D || key_code == KEY_CTRL_F || key_code == KEY_CTRL_RIGHT ||
                               key_code == KEY_RIGHT || key_code == KEY_SPACE);
}

bool edit_ends() { return key_code == KEY_ENTER || key_code == KEY_ESC || command_key == 1; }

bool is_shift_space() { return key_char == KEY_SPACE && shift_pressed() == 1; }

void toggle_hangul_mode() { hangul_mode = hangul_mode == 1 ? 0 : 1; }

void wait_with_cursor() {
    const uint16_t col = uint16_t(view_left + cursor_cell), row = uint16_t(edit_row + 2);
    const bool on_two_byte = line_kind[cursor_pos()] == KIND_FIRST;
    if (hangul_mode == 1) {
        if (on_two_byte || input_state == COMPOSE_BEGIN || input_state == COMPOSE_CONTINUE)
            blink_hangul_cursor_wide(col, row);
        else
            blink_hangul_cursor(col, row);
    } else if (on_two_byte) {
        blink_english_cursor_wide(col, row);
    } else {
        blink_english_cursor(col, row);
    }
}

// The first jamo of a syllable: open a two-cell gap at the cursor and show it there.
void show_new_syllable() {
    if (cursor_pos() >= LINE_LAST) {
        // No room for a two-byte character: refuse the jamo. The editor stays idle, so the
        // next jamo begins a new syllable and is refused in the same way.
        input_state = COMPOSE_IDLE;
        beep();
        return;
    }
    if (fresh_text == 1) clear_line();
    if (cursor_cell == view_width) {
        scroll_offset = uint16_t(scroll_offset + 1);
        draw_line();
        place_cursor(uint16_t(scroll_offset + cursor_cell - 1));
    }
    const uint16_t row = uint16_t(edit_row + 2);
    // The text behind the cursor, two cells further right; line_buf itself is unchanged.
    uint16_t last = uint16_t(view_width + 1);
    if (line_kind[scroll_offset + view_width - 2] == KIND_FIRST) {
        drv_put_char(view_right, row, ' ');
        last = view_width;
    }
    draw_cells(uint16_t(cursor_cell + 2), last, 2);
    drv_put_hangul(uint16_t(view_left + cursor_cell), row, syllable_code);
}

// Enter: the first max bytes, without trailing spaces and without a half character at the cut.
// A space byte that is the second half of a two-byte character (a name read from a library
// may hold one) is not a trailing space: trimming it would leave the first half alone.
void trim_line(uint16_t max) {
    uint16_t n = max;
    if (n > 0 && line_kind[n - 1] == KIND_FIRST) n = uint16_t(n - 1);
    while (n > 0 && line_buf[n - 1] == ' ' && line_kind[n - 1] == KIND_SINGLE) n = uint16_t(n - 1);
    line_buf[n] = 0;
}

uint16_t finish_edit(char* text, uint16_t max) {
    if (key_code != KEY_ENTER) return 0;
    trim_line(max);
    std::memcpy(text, line_buf, std::strlen(reinterpret_cast<char*>(line_buf)) + 1);
    return 1;
}

// The line holds 255 bytes at most; a larger maximum means the whole line.
uint16_t usable_max(uint16_t max) { return max > LINE_LAST ? LINE_LAST : max; }

}  // namespace

char* pad_with_spaces(char* s, uint16_t n) {
    uint16_t i = uint16_t(std::strlen(s));
    for (; i < n; i = uint16_t(i + 1)) s[i] = ' ';
    s[i] = 0;
    return s;
}

uint16_t edit_hangul_line(const char* prompt, char* text, uint16_t max) {
    max = usable_max(max);
    attr_push(drv_attribute);
    attr_push(hangul_mode);
    drv_attribute = 1;
    start_edit(prompt, text, LineKinds::two_byte);
    do {
        invert_selection();
        if (input_state != COMMIT_AND_CARRY) wait_with_cursor();
        hangul_input_step();
        classify_command_key();
        invert_selection();
        switch (input_state) {
        case COMPOSE_BEGIN: show_new_syllable(); break;
        case COMPOSE_CONTINUE:
            // Nothing is shown where no syllable could be inserted.
            if (cursor_pos() < LINE_LAST)
                drv_put_hangul(uint16_t(view_left + cursor_cell), uint16_t(edit_row + 2), syllable_code);
            break;
        case COMMIT_AND_CARRY:
            insert_syllable();
            draw_line();
            break;
        case COMMIT_AND_KEY: {
            const uint16_t at = cursor_pos();
            insert_syllable();
            if (is_shift_space()) {
                toggle_hangul_mode();
            } else {
                // F9 works on the syllable it has just finished.
                if (key_code == KEY_F9) place_cursor(at);
                apply_edit_key(1);
            }
            draw_line();
            break;
        }
        case PLAIN_KEY:
            if (is_shift_space()) {
                toggle_hangul_mode();
                break;
            }
            if (!keeps_initial_text()) apply_edit_key(1);
            draw_line();
            break;
        case COMPOSE_CANCELLED: draw_line(); break;
        default: break;
        }
        fresh_text = 0;
    } while (!edit_ends());
    close_window();
    hangul_mode = attr_pop();
    drv_attribute = attr_pop();
    if (key_code != KEY_ENTER) return 0;
    uint16_t pos = cursor_pos();
    trim_line(max);
    // Spaces typed before the cursor stay, up to max - 1 bytes.
    if (max > 0) pad_with_spaces(reinterpret_cast<char*>(line_buf), pos + 1 < max ? pos : uint16_t(max - 1));
    line_buf[max] = 0;
    std::memcpy(text, line_buf, std::strlen(reinterpret_cast<char*>(line_buf)) + 1);
    return 1;
}

uint16_t edit_file_name(const char* prompt, char* text, uint16_t max) {
    max = usable_max(max);
    attr_push(drv_attribute);
    drv_attribute = 1;
    start_edit(prompt, text, LineKinds::single_byte);
    do {
        invert_selection();
        blink_english_cursor(uint16_t(view_left + cursor_cell), uint16_t(edit_row + 2));
        invert_selection();
        get_key();
        classify_command_key();
        if (!keeps_initial_text()) apply_edit_key(0);
        draw_line();
        fresh_text = 0;
    } while (!edit_ends());
    close_window();
    drv_attribute = attr_pop();
    return finish_edit(text, max);
}
