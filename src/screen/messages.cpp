#include "screen/messages.h"

#include <cstdio>
#include <cstring>

#include "keyboard/keys.h"
#include "platform/dos_files.h"
#include "screen/attr_stack.h"
#include "screen/cursors.h"
#include "screen/driver_calls.h"
#include "screen/johab.h"
#include "screen/text.h"
#include "screen/video_driver.h"
#include "screen/windows.h"

namespace {

// put_text_centered cuts its text in place, so the callers' constant texts are copied into a
// buffer of the most a text may hold (255 bytes and the NUL).
struct TextCopy {
    char bytes[256];
    explicit TextCopy(const char* text) {
        std::strncpy(bytes, text, sizeof bytes - 1);
        bytes[sizeof bytes - 1] = '\0';
    }
    uint16_t length() const { return uint16_t(std::strlen(bytes)); }
};

// Half the width of a box for a text of n bytes, at least 20.
uint16_t half_width(uint16_t n) {
    uint16_t h = uint16_t((n + 1u) / 2u);
    return h < 20 ? 20 : h;
}

// open_window refuses a window that does not fit; then there is nothing to draw into or close.
bool open_box(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
    FarPtr before = window_top;
    open_window(left, top, right, bottom);
    return !(window_top == before);
}

void invert_yes_button() {
    drv_invert_region(uint16_t(center_col - 8), center_row, uint16_t(center_col - 2), center_row);
}
void invert_no_button() {
    drv_invert_region(uint16_t(center_col + 1), center_row, uint16_t(center_col + 8), center_row);
}

}  // namespace

uint16_t open_message_window(const char* text) {
    TextCopy copy(text);
    uint16_t h = half_width(copy.length());
    drv_attribute = 1;
    if (open_box(uint16_t(center_col - h), uint16_t(center_row - 1), uint16_t(center_col + h + 1),
                 uint16_t(center_row + 1)))
        put_text_centered(center_row, copy.bytes);
    drv_attribute = 0;
    return 1;
}

uint16_t show_message(const char* text) {
    FarPtr before = window_top;
    open_message_window(text);
    bool opened = !(window_top == before);
    wait_any_key(0);
    if (opened) close_window();
    return 1;
}

void show_error() {
    // The runtime's message ends in a line feed; the centring cut takes it off again, but it
    // counts in the width of the box.
    char text[256];
    std::snprintf(text, sizeof text, "%s\n", dos_error_text(dos_errno));
    show_message(text);
}

uint16_t prompt_bottom_line(const char* text) {
    uint16_t row_bytes = uint16_t((last_col + 1u) * 16u);
    // The row is parked in the free space just above the window stack, without a record.
    bool room = !window_save_area.is_null() && uint32_t(window_area_used) + row_bytes <= WINDOW_SAVE_AREA_SIZE;
    if (!room) {
#ifndef NDEBUG
        std::fprintf(stderr, "vekfont: no room to save the bottom row; prompt not shown\n");
#endif
        get_key();
        return classify_command_key();
    }
    FarPtr image = window_save_area.advanced(window_area_used);
    drv_save_region(0, last_row, last_col, last_row, image);
    drv_clear_region(0, last_row, last_col, last_row);
    TextCopy copy(text);
    put_text_centered(last_row, copy.bytes);
    uint16_t n = copy.length();
    blink_english_cursor(uint16_t(center_col + 1 - (n + 1) / 2 + n), last_row);
    get_key();
    drv_restore_region(0, last_row, last_col, last_row, image);
    return classify_command_key();
}

uint16_t wait_any_key(uint16_t mode) {
    if (mode == 0) {
        prompt_bottom_line(ANY_KEY_PROMPT.c_str());
    } else {
        get_key();
        classify_command_key();
    }
    return key_code;
}

uint16_t ask_yes_no(const char* question, uint16_t* answer) {
    attr_push(drv_attribute);
    drv_attribute = 1;
    TextCopy text(question);
    TextCopy buttons(YES_NO_BUTTONS.c_str());
    uint16_t h = half_width(text.length());
    bool opened = open_box(uint16_t(center_col - h), uint16_t(center_row - 2), uint16_t(center_col + h + 1),
                           uint16_t(center_row + 1));
    if (opened) {
        put_text_centered(uint16_t(center_row - 1), text.bytes);
        put_text_centered(center_row, buttons.bytes);
    }
    drv_attribute = attr_pop();

    if (opened) {
        if (*answer != 0)
            invert_yes_button();
        else
            invert_no_button();
    }
    uint16_t shown = *answer;
    for (;;) {
        if (*answer != shown && opened) {
            invert_yes_button();
            invert_no_button();
        }
        shown = *answer;
        get_key();
        classify_command_key();
        // Rewrites key_code, also for the caller: Y and N answer as y and n do.
        if (key_code == 'Y' || key_code == 'N') key_code = uint16_t(key_code + 32);
        switch (key_code) {
            case KEY_CTRL_D:
            case KEY_CTRL_S:
            case KEY_SPACE:
            case KEY_LEFT:
            case KEY_RIGHT: *answer = *answer == 0 ? 1 : 0; break;
            case KEY_CTRL_N:
            case 'n': *answer = 0; break;
            case KEY_CTRL_Y:
            case 'y': *answer = 1; break;
            default: break;
        }
        if (key_code == 'y' || key_code == 'n' || key_code == KEY_CTRL_Y || key_code == KEY_CTRL_N ||
            key_code == KEY_ENTER || key_code == KEY_ESC || command_key == 1)
            break;
    }
    if (opened) close_window();
    return (key_code == KEY_ESC || command_key == 1) ? 0 : 1;
}
