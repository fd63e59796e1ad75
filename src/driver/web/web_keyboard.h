// The keyboard of the web page: browser key events (by physical key, KeyboardEvent.code,
// whatever the user's layout or input method) become what a PC keyboard interrupt would make
// of them on a US keyboard: key words in the BIOS buffer and the BIOS flags byte. The places
// come from the table the window shares (driver/physical_keys.h).
#pragma once

#include <cstdint>

// One keydown or keyup as the page saw it.
struct WebKeyEvent {
    uint16_t usage = 0;  // the key's place (0: a place the table does not know)
    bool down = false;
    bool repeat = false;
    // The Korean keyboard's Hangul key, as "Lang1" or as a key the browser calls HangulMode
    // (on Linux the right Alt key of a Korean layout).
    bool hangul = false;
    // The modifiers the browser reports with the event (it knows them even when a key went
    // down while the page had no focus).
    bool shift = false, ctrl = false, alt = false;
    bool caps_lock = false, scroll_lock = false;
    // For a keypad digit key: 1 when the browser says it types its digit, 0 when it acts as a
    // cursor key, -1 when the event does not tell. The Num Lock state follows from it: browsers
    // on some systems report no Num Lock state at all, but every one says what the key types.
    int keypad_types_digit = -1;
};

class WebKeyboard {
public:
    // Returns true when a key word went into the BIOS buffer. The flags byte is updated either
    // way.
    bool key_event(const WebKeyEvent& e);
    // The program has read what was typed: the flags follow the held keys again (the Hangul
    // key holds a Shift bit only while its word is read).
    void word_read();
    // The page lost the focus: nothing counts as held any more.
    void release_all();
    uint8_t flags() const { return flags_; }

private:
    void follow_event_modifiers(const WebKeyEvent& e);
    void update_flags();

    bool left_shift_ = false, right_shift_ = false;
    bool left_ctrl_ = false, right_ctrl_ = false;
    bool left_alt_ = false, right_alt_ = false;
    bool insert_ = false;
    bool num_lock_ = true, caps_lock_ = false, scroll_lock_ = false;
    bool forced_shift_ = false;
    // Alt with keypad digits: the code typed so far, and whether a digit came.
    uint8_t alt_code_ = 0;
    bool alt_digits_ = false;
    uint8_t flags_ = 0;
};
