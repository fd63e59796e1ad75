#include "driver/web/web_keyboard.h"

#include "driver/physical_keys.h"
#include "platform/bios.h"

namespace {

constexpr uint16_t WORD_SHIFT_SPACE = 0x3920;
constexpr uint8_t PC_SCAN_INS = 0x52;

bool is_keypad_digit_place(uint16_t usage) {
    return (usage >= USAGE_KEYPAD_1 && usage <= USAGE_KEYPAD_0) || usage == USAGE_KEYPAD_DECIMAL;
}

// Held keys of one modifier follow what the browser says of it: a key let go while the page
// had no focus is no longer held, one pressed then counts as the left one.
void follow(bool& left, bool& right, bool reported) {
    if (!reported)
        left = right = false;
    else if (!left && !right)
        left = true;
}

}  // namespace

void WebKeyboard::follow_event_modifiers(const WebKeyEvent& e) {
    bool is_shift = e.usage == USAGE_LEFT_SHIFT || e.usage == USAGE_RIGHT_SHIFT;
    bool is_ctrl = e.usage == USAGE_LEFT_CTRL || e.usage == USAGE_RIGHT_CTRL;
    bool is_alt = e.usage == USAGE_LEFT_ALT || e.usage == USAGE_RIGHT_ALT;
    if (!is_shift) follow(left_shift_, right_shift_, e.shift);
    if (!is_ctrl) follow(left_ctrl_, right_ctrl_, e.ctrl);
    if (!is_alt) follow(left_alt_, right_alt_, e.alt);
}

bool WebKeyboard::key_event(const WebKeyEvent& e) {
    caps_lock_ = e.caps_lock;
    scroll_lock_ = e.scroll_lock;
    if (e.hangul) {
        update_flags();
        if (!e.down) return false;
        // The Hangul key types Shift-Space, and the program sees a Shift key held for it.
        forced_shift_ = true;
        update_flags();
        bios_key_push(WORD_SHIFT_SPACE);
        return true;
    }
    PcKey key;
    bool known = pc_key_of_usage(e.usage, &key);
    bool modifier = true;
    switch (e.usage) {
        case USAGE_LEFT_SHIFT: left_shift_ = e.down; break;
        case USAGE_RIGHT_SHIFT: right_shift_ = e.down; break;
        case USAGE_LEFT_CTRL: left_ctrl_ = e.down; break;
        case USAGE_RIGHT_CTRL: right_ctrl_ = e.down; break;
        case USAGE_LEFT_ALT: left_alt_ = e.down; break;
        case USAGE_RIGHT_ALT: right_alt_ = e.down; break;
        default: modifier = false;
    }
    bool alt_was_held = flags_ & SHIFT_FLAG_ALT;
    follow_event_modifiers(e);
    if (is_keypad_digit_place(e.usage) && e.keypad_types_digit >= 0) {
        // Num Lock and Shift cancel each other on the keypad.
        bool shift = left_shift_ || right_shift_;
        num_lock_ = (e.keypad_types_digit == 1) != shift;
    }
    update_flags();
    if (!known) return false;
    if (modifier) {
        // Releasing Alt after keypad digits types the character with that code.
        bool pushed = false;
        if (alt_was_held && !(flags_ & SHIFT_FLAG_ALT)) {
            if (alt_digits_ && alt_code_ != 0) {
                bios_key_push(alt_code_);
                pushed = true;
            }
            alt_code_ = 0;
            alt_digits_ = false;
        }
        return pushed;
    }
    if (!e.down) return false;
    if (flags_ & SHIFT_FLAG_ALT) {
        int digit = pc_alt_keypad_digit(key);
        if (digit >= 0) {
            if (!e.repeat) {
                alt_code_ = uint8_t(alt_code_ * 10 + digit);
                alt_digits_ = true;
            }
            return false;
        }
    }
    // The BIOS flips its Insert bit on every Ins press that is not a Shift-keypad digit.
    if (key.scan == PC_SCAN_INS && !(flags_ & SHIFT_FLAG_ALT) && !e.repeat) {
        uint16_t word = 0;
        if (!pc_key_word(key, flags_, &word) || (word & 0xFF) == 0) {
            insert_ = !insert_;
            update_flags();
        }
    }
    uint16_t word = 0;
    if (!pc_key_word(key, flags_, &word)) return false;
    bios_key_push(word);
    return true;
}

void WebKeyboard::word_read() {
    forced_shift_ = false;
    update_flags();
}

void WebKeyboard::release_all() {
    left_shift_ = right_shift_ = left_ctrl_ = right_ctrl_ = left_alt_ = right_alt_ = false;
    alt_code_ = 0;
    alt_digits_ = false;
    forced_shift_ = false;
    update_flags();
}

void WebKeyboard::update_flags() {
    uint8_t f = 0;
    if (right_shift_) f |= SHIFT_FLAG_RIGHT_SHIFT;
    if (left_shift_ || forced_shift_) f |= SHIFT_FLAG_LEFT_SHIFT;
    if (left_ctrl_ || right_ctrl_) f |= SHIFT_FLAG_CTRL;
    if (left_alt_ || right_alt_) f |= SHIFT_FLAG_ALT;
    if (scroll_lock_) f |= SHIFT_FLAG_SCROLL_LOCK;
    if (num_lock_) f |= SHIFT_FLAG_NUM_LOCK;
    if (caps_lock_) f |= SHIFT_FLAG_CAPS_LOCK;
    if (insert_) f |= SHIFT_FLAG_INSERT;
    flags_ = f;
    bios_set_shift_flags(f);
}
