#include "driver/web/web_keyboard.h"

#include "driver/physical_keys.h"

namespace {

bool is_keypad_digit_place(uint16_t usage) {
    return (usage >= USAGE_KEYPAD_1 && usage <= USAGE_KEYPAD_0) || usage == USAGE_KEYPAD_DECIMAL;
}

}  // namespace

bool WebKeyboard::key_event(const WebKeyEvent& e) {
    KeyLocks locks = keys_.locks();
    locks.caps = e.caps_lock;
    locks.scroll = e.scroll_lock;
    keys_.set_locks(locks);
    if (e.hangul) return keys_.hangul_key(e.down);
    // The browser knows the modifiers even when a key went down while the page had no focus.
    keys_.follow_modifiers(e.usage, e.shift, e.ctrl, e.alt);
    if (is_keypad_digit_place(e.usage) && e.keypad_types_digit >= 0) {
        // Num Lock and Shift cancel each other on the keypad.
        locks.num = (e.keypad_types_digit == 1) != keys_.shift_held();
        keys_.set_locks(locks);
    }
    return keys_.key_event(e.usage, e.down, e.repeat);
}

void WebKeyboard::word_read() { keys_.word_read(); }

void WebKeyboard::release_all() { keys_.release_all(); }
