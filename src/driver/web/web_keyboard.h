// The keyboard of the web page: browser key events (by physical key, KeyboardEvent.code,
// whatever the user's layout or input method) become what a PC keyboard interrupt would make
// of them on a US keyboard: key words in the BIOS buffer and the BIOS flags byte. The places
// come from the table the window shares (driver/physical_keys.h), and so does the bookkeeping
// of held keys (driver/usage_keyboard.h).
#pragma once

#include <cstdint>

#include "driver/usage_keyboard.h"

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
    uint8_t flags() const { return keys_.flags(); }

private:
    // Num Lock is on until a keypad key says otherwise.
    UsageKeyboard keys_{KeyLocks{true, false, false}};
};
