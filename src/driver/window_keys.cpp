/*
 * Turns host key events into key words in the BIOS buffer and into the BIOS flags byte. key_event
 * records a modifier change and rebuilds the flags first, then uses those flags to choose the word
 * it pushes, so that order matters. Held keys, locks, the Insert state and the forced Shift are
 * stored separately, and update_flags derives the published byte from them. After a Hangul press
 * the forced Shift lasts until word_read or release_all is called.
 */
#include "driver/window_keys.h"

#include <SDL_scancode.h>

#include "driver/physical_keys.h"
#include "platform/bios.h"

namespace {

constexpr uint8_t PC_SCAN_INS = 0x52;

// SDL's scancodes are the USB usages of the keys' places, which the shared table is keyed by.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_KP_1 == USAGE_KEYPAD_1 && SDL_SCANCODE_LANG1 == USAGE_LANG1 &&
              SDL_SCANCODE_RALT == USAGE_RIGHT_ALT);

}  // namespace

// The range check comes before the narrowing: without it 0x10004 would become usage 4 and pass for
// the A key.
bool window_pc_key(int sc, PcKey* key) { return sc >= 0 && sc <= 0xFFFF && pc_key_of_usage(uint16_t(sc), key); }

bool WindowKeyboard::key_event(int sc, bool down, bool repeat, bool hangul, HostLocks locks) {
    locks_ = locks;
    if (hangul) {
        update_flags();
        // The release leaves forced_shift_ alone, because the program may not have read the word
        // yet; word_read ends the Shift.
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
    // flags_ still describes the state before this event. With both Alt keys held, letting go of
    // one keeps the Alt bit set, so the typed code waits for the second release.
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
            // A held digit is swallowed on repeat but not added again.
            if (!repeat) {
                // Digits 1, 3, 0 give 1, 13, 130. The cast wraps at 256, so 3, 0, 0 ends as 44.
                alt_code_ = uint8_t(alt_code_ * 10 + digit);
                alt_digits_ = true;
            }
            return false;
        }
    }
    // The BIOS flips its Insert bit on every Ins press that is not a Shift-keypad digit.
    if (key.scan == PC_SCAN_INS && !(flags_ & SHIFT_FLAG_ALT) && !repeat) {
        uint16_t word = 0;
        // A nonzero low byte means the press types a character, and then Insert keeps its state.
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
