// The PC keyboard interrupt's bookkeeping for the back ends that read keys by their place (the
// window, the web page), keyed by USB usage (physical_keys.h): which Shift, Ctrl and Alt keys
// are held, the lock and Insert bits, Alt with keypad digits, and the Hangul key. Key presses
// become key words in the BIOS buffer and the BIOS flags byte, as on a US keyboard.
#pragma once

#include <cstdint>

// The lock states, which follow the host's keyboard.
struct KeyLocks {
    bool num = false, caps = false, scroll = false;
};

class UsageKeyboard {
public:
    explicit UsageKeyboard(KeyLocks locks = {}) : locks_(locks) {}

    // The Korean keyboard's Hangul key went down (or repeated) or up. It types Shift-Space, and
    // the program sees a Shift key held for it until the word is read. Returns true when a key
    // word went into the BIOS buffer; the flags byte is updated either way.
    bool hangul_key(bool down);
    // The key at a usage went down (or repeated) or up; a usage with no PC key only updates
    // the flags. Returns true when a key word went into the BIOS buffer.
    bool key_event(uint16_t usage, bool down, bool repeat);
    // The program has read what was typed: the flags follow the held keys again.
    void word_read();
    // Focus lost: nothing counts as held any more.
    void release_all();

    // The lock states; they reach the flags byte with the next event (or update_flags).
    void set_locks(KeyLocks locks) { locks_ = locks; }
    const KeyLocks& locks() const { return locks_; }
    // Held keys of the modifiers other than the one at usage follow what the host reports
    // with an event: one let go while the keyboard was elsewhere is no longer held, one pressed
    // then counts as the left one.
    void follow_modifiers(uint16_t usage, bool shift, bool ctrl, bool alt);
    bool shift_held() const { return left_shift_ || right_shift_; }

    void update_flags();
    uint8_t flags() const { return flags_; }

private:
    // Sets the held state of a modifier key; false for any other usage.
    bool hold_modifier(uint16_t usage, bool down);
    // Alt let go: the character of the keypad digits typed with it.
    bool alt_released();
    // A keypad digit with Alt held adds to the code; true when it did.
    bool alt_digit(int digit, bool repeat);

    bool left_shift_ = false, right_shift_ = false;
    bool left_ctrl_ = false, right_ctrl_ = false;
    bool left_alt_ = false, right_alt_ = false;
    bool insert_ = false;
    KeyLocks locks_;
    bool forced_shift_ = false;
    // Alt with keypad digits: the code typed so far, and whether a digit came.
    uint8_t alt_code_ = 0;
    bool alt_digits_ = false;
    uint8_t flags_ = 0;
};
