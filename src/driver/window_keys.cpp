#include "driver/window_keys.h"

#include <SDL_scancode.h>

#include "platform/bios.h"

namespace {

// Scan code set 1 make codes of the main block, in SDL's order for A-Z and 1-0.
constexpr uint8_t LETTER_SCANS[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // a-m
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // n-z
};

constexpr PcKey plain(uint8_t scan) { return PcKey{scan, false}; }
constexpr PcKey grey(uint8_t scan) { return PcKey{scan, true}; }

constexpr uint8_t PC_SCAN_INS = 0x52;
constexpr uint8_t PC_SCAN_ENTER = 0x1C;

}  // namespace

bool window_pc_key(int sc, PcKey* key) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        *key = plain(LETTER_SCANS[sc - SDL_SCANCODE_A]);
        return true;
    }
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) {  // 1 ... 9, 0: scan codes 2 ... 11
        *key = plain(uint8_t(0x02 + (sc - SDL_SCANCODE_1)));
        return true;
    }
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
        *key = plain(uint8_t(0x3B + (sc - SDL_SCANCODE_F1)));
        return true;
    }
    switch (sc) {
        case SDL_SCANCODE_RETURN: *key = plain(PC_SCAN_ENTER); return true;
        case SDL_SCANCODE_ESCAPE: *key = plain(0x01); return true;
        case SDL_SCANCODE_BACKSPACE: *key = plain(0x0E); return true;
        case SDL_SCANCODE_TAB: *key = plain(0x0F); return true;
        case SDL_SCANCODE_SPACE: *key = plain(0x39); return true;
        case SDL_SCANCODE_MINUS: *key = plain(0x0C); return true;
        case SDL_SCANCODE_EQUALS: *key = plain(0x0D); return true;
        case SDL_SCANCODE_LEFTBRACKET: *key = plain(0x1A); return true;
        case SDL_SCANCODE_RIGHTBRACKET: *key = plain(0x1B); return true;
        case SDL_SCANCODE_BACKSLASH: *key = plain(0x2B); return true;
        case SDL_SCANCODE_NONUSHASH: *key = plain(0x2B); return true;  // same position as backslash
        case SDL_SCANCODE_SEMICOLON: *key = plain(0x27); return true;
        case SDL_SCANCODE_APOSTROPHE: *key = plain(0x28); return true;
        case SDL_SCANCODE_GRAVE: *key = plain(0x29); return true;
        case SDL_SCANCODE_COMMA: *key = plain(0x33); return true;
        case SDL_SCANCODE_PERIOD: *key = plain(0x34); return true;
        case SDL_SCANCODE_SLASH: *key = plain(0x35); return true;
        case SDL_SCANCODE_NONUSBACKSLASH: *key = plain(0x56); return true;
        case SDL_SCANCODE_CAPSLOCK: *key = plain(PC_SCAN_CAPS_LOCK); return true;
        case SDL_SCANCODE_F11: *key = plain(0x57); return true;
        case SDL_SCANCODE_F12: *key = plain(0x58); return true;
        case SDL_SCANCODE_SCROLLLOCK: *key = plain(PC_SCAN_SCROLL_LOCK); return true;
        case SDL_SCANCODE_NUMLOCKCLEAR: *key = plain(PC_SCAN_NUM_LOCK); return true;
        case SDL_SCANCODE_INSERT: *key = grey(0x52); return true;
        case SDL_SCANCODE_HOME: *key = grey(0x47); return true;
        case SDL_SCANCODE_PAGEUP: *key = grey(0x49); return true;
        case SDL_SCANCODE_DELETE: *key = grey(0x53); return true;
        case SDL_SCANCODE_END: *key = grey(0x4F); return true;
        case SDL_SCANCODE_PAGEDOWN: *key = grey(0x51); return true;
        case SDL_SCANCODE_RIGHT: *key = grey(0x4D); return true;
        case SDL_SCANCODE_LEFT: *key = grey(0x4B); return true;
        case SDL_SCANCODE_DOWN: *key = grey(0x50); return true;
        case SDL_SCANCODE_UP: *key = grey(0x48); return true;
        case SDL_SCANCODE_KP_DIVIDE: *key = grey(0x35); return true;
        case SDL_SCANCODE_KP_MULTIPLY: *key = plain(0x37); return true;
        case SDL_SCANCODE_KP_MINUS: *key = plain(0x4A); return true;
        case SDL_SCANCODE_KP_PLUS: *key = plain(0x4E); return true;
        case SDL_SCANCODE_KP_ENTER: *key = grey(PC_SCAN_ENTER); return true;
        case SDL_SCANCODE_KP_1: *key = plain(0x4F); return true;
        case SDL_SCANCODE_KP_2: *key = plain(0x50); return true;
        case SDL_SCANCODE_KP_3: *key = plain(0x51); return true;
        case SDL_SCANCODE_KP_4: *key = plain(0x4B); return true;
        case SDL_SCANCODE_KP_5: *key = plain(0x4C); return true;
        case SDL_SCANCODE_KP_6: *key = plain(0x4D); return true;
        case SDL_SCANCODE_KP_7: *key = plain(0x47); return true;
        case SDL_SCANCODE_KP_8: *key = plain(0x48); return true;
        case SDL_SCANCODE_KP_9: *key = plain(0x49); return true;
        case SDL_SCANCODE_KP_0: *key = plain(0x52); return true;
        case SDL_SCANCODE_KP_PERIOD: *key = plain(0x53); return true;
        case SDL_SCANCODE_LCTRL: *key = plain(PC_SCAN_LEFT_CTRL); return true;
        case SDL_SCANCODE_RCTRL: *key = grey(PC_SCAN_LEFT_CTRL); return true;
        case SDL_SCANCODE_LSHIFT: *key = plain(PC_SCAN_LEFT_SHIFT); return true;
        case SDL_SCANCODE_RSHIFT: *key = plain(PC_SCAN_RIGHT_SHIFT); return true;
        case SDL_SCANCODE_LALT: *key = plain(PC_SCAN_LEFT_ALT); return true;
        case SDL_SCANCODE_RALT: *key = grey(PC_SCAN_LEFT_ALT); return true;
        default: return false;
    }
}

bool WindowKeyboard::key_event(int sc, bool down, bool repeat, bool hangul, HostLocks locks) {
    locks_ = locks;
    if (hangul) {
        update_flags();
        if (!down) return false;
        // The Hangul key types Shift-Space, and the program sees a Shift key held for it.
        forced_shift_ = true;
        update_flags();
        bios_key_push(0x3920);
        return true;
    }
    PcKey key;
    if (!window_pc_key(sc, &key)) {
        update_flags();
        return false;
    }
    bool modifier = true;
    switch (sc) {
        case SDL_SCANCODE_LSHIFT: left_shift_ = down; break;
        case SDL_SCANCODE_RSHIFT: right_shift_ = down; break;
        case SDL_SCANCODE_LCTRL: left_ctrl_ = down; break;
        case SDL_SCANCODE_RCTRL: right_ctrl_ = down; break;
        case SDL_SCANCODE_LALT: left_alt_ = down; break;
        case SDL_SCANCODE_RALT: right_alt_ = down; break;
        default: modifier = false;
    }
    bool alt_was_held = flags_ & SHIFT_FLAG_ALT;
    update_flags();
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
    if (!down) return false;
    if (flags_ & SHIFT_FLAG_ALT) {
        int digit = pc_alt_keypad_digit(key);
        if (digit >= 0) {
            if (!repeat) {
                alt_code_ = uint8_t(alt_code_ * 10 + digit);
                alt_digits_ = true;
            }
            return false;
        }
    }
    // The BIOS flips its Insert bit on every Ins press that is not a Shift-keypad digit.
    if (key.scan == PC_SCAN_INS && !(flags_ & SHIFT_FLAG_ALT) && !repeat) {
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

void WindowKeyboard::word_read() {
    forced_shift_ = false;
    update_flags();
}

void WindowKeyboard::release_all() {
    left_shift_ = right_shift_ = left_ctrl_ = right_ctrl_ = left_alt_ = right_alt_ = false;
    alt_code_ = 0;
    alt_digits_ = false;
    forced_shift_ = false;
    update_flags();
}

void WindowKeyboard::set_locks(HostLocks locks) {
    locks_ = locks;
    update_flags();
}

void WindowKeyboard::update_flags() {
    uint8_t f = 0;
    if (right_shift_) f |= SHIFT_FLAG_RIGHT_SHIFT;
    if (left_shift_ || forced_shift_) f |= SHIFT_FLAG_LEFT_SHIFT;
    if (left_ctrl_ || right_ctrl_) f |= SHIFT_FLAG_CTRL;
    if (left_alt_ || right_alt_) f |= SHIFT_FLAG_ALT;
    if (locks_.scroll) f |= SHIFT_FLAG_SCROLL_LOCK;
    if (locks_.num) f |= SHIFT_FLAG_NUM_LOCK;
    if (locks_.caps) f |= SHIFT_FLAG_CAPS_LOCK;
    if (insert_) f |= SHIFT_FLAG_INSERT;
    flags_ = f;
    bios_set_shift_flags(f);
}
