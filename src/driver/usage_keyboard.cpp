/*
 * Turns key events into BIOS key words. Each event first updates the held-key state, then
 * update_flags rebuilds the flags byte, and only then is a word looked up, since the lookup
 * depends on those flags. Alt digits gather in alt_code_ over several events and are pushed as one
 * code when Alt is let go.
 */
#include "driver/usage_keyboard.h"

#include "driver/physical_keys.h"
#include "platform/bios.h"
#include "platform/pc_keyboard.h"

namespace {

// Held keys of one modifier follow what the host reports of it.
void follow(bool& left, bool& right, bool reported) {
    // With either side already held, a report of "held" changes nothing, so a known right key is
    // not turned into a left one.
    if (!reported)
        left = right = false;
    else if (!left && !right)
        left = true;
}

}  // namespace

bool UsageKeyboard::hangul_key(bool down) {
    update_flags();
    if (!down) return false;
    forced_shift_ = true;
    update_flags();
    bios_key_push(PC_WORD_SPACE);
    return true;
}

bool UsageKeyboard::key_event(uint16_t usage, bool down, bool repeat) {
    PcKey key;
    bool known = pc_key_of_usage(usage, &key);
    bool modifier = known && hold_modifier(usage, down);
    // Taken before update_flags overwrites flags_; with both Alt keys down, letting go of one
    // leaves the flag set and the code unfinished.
    bool alt_was_held = flags_ & SHIFT_FLAG_ALT;
    update_flags();
    if (!known) return false;
    if (modifier) return alt_was_held && !(flags_ & SHIFT_FLAG_ALT) && alt_released();
    if (!down) return false;
    if ((flags_ & SHIFT_FLAG_ALT) && alt_digit(pc_alt_keypad_digit(key), repeat)) return false;
    // The BIOS flips its Insert bit on every Ins press that is not a Shift-keypad digit.
    if (key.scan == PC_SCAN_INSERT && !(flags_ & SHIFT_FLAG_ALT) && !repeat) {
        uint16_t word = 0;
        if (!pc_key_word(key, flags_, &word) || (word & 0xFF) == 0) {
            insert_ = !insert_;
            update_flags();
        }
    }
    // Looked up afresh, because the Insert bit in flags_ may just have changed.
    uint16_t word = 0;
    if (!pc_key_word(key, flags_, &word)) return false;
    bios_key_push(word);
    return true;
}

bool UsageKeyboard::hold_modifier(uint16_t usage, bool down) {
    switch (usage) {
        case USAGE_LEFT_SHIFT: left_shift_ = down; return true;
        case USAGE_RIGHT_SHIFT: right_shift_ = down; return true;
        case USAGE_LEFT_CTRL: left_ctrl_ = down; return true;
        case USAGE_RIGHT_CTRL: right_ctrl_ = down; return true;
        case USAGE_LEFT_ALT: left_alt_ = down; return true;
        case USAGE_RIGHT_ALT: right_alt_ = down; return true;
        default: return false;
    }
}

// A code of 0 types nothing, but the state is cleared for the next Alt.
bool UsageKeyboard::alt_released() {
    bool typed = alt_digits_ && alt_code_ != 0;
    if (typed) bios_key_push(alt_code_);
    alt_code_ = 0;
    alt_digits_ = false;
    return typed;
}

bool UsageKeyboard::alt_digit(int digit, bool repeat) {
    if (digit < 0) return false;
    if (!repeat) {
        // The code wraps at 256: digits 3, 0, 0 give 3, 30, then 300 - 256 = 44.
        alt_code_ = uint8_t(alt_code_ * 10 + digit);
        alt_digits_ = true;
    }
    return true;
}

void UsageKeyboard::follow_modifiers(uint16_t usage, bool shift, bool ctrl, bool alt) {
    // The event's own modifier is skipped, as key_event sets its exact side.
    if (usage != USAGE_LEFT_SHIFT && usage != USAGE_RIGHT_SHIFT) follow(left_shift_, right_shift_, shift);
    if (usage != USAGE_LEFT_CTRL && usage != USAGE_RIGHT_CTRL) follow(left_ctrl_, right_ctrl_, ctrl);
    if (usage != USAGE_LEFT_ALT && usage != USAGE_RIGHT_ALT) follow(left_alt_, right_alt_, alt);
}

void UsageKeyboard::word_read() {
    forced_shift_ = false;
    update_flags();
}

// A half-typed Alt code is dropped, not pushed; locks and Insert stay.
void UsageKeyboard::release_all() {
    left_shift_ = right_shift_ = left_ctrl_ = right_ctrl_ = left_alt_ = right_alt_ = false;
    alt_code_ = 0;
    alt_digits_ = false;
    forced_shift_ = false;
    update_flags();
}

void UsageKeyboard::update_flags() {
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
