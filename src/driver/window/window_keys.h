// The keyboard of the window: SDL key events (by physical key, whatever the host's layout or
// input method) become what a PC keyboard interrupt would make of them on a US keyboard: key
// words in the BIOS buffer and the BIOS flags byte. The bookkeeping is the one the web page
// shares (driver/usage_keyboard.h), since SDL's scancodes are the keys' USB usages.
#pragma once

#include <cstdint>

#include "driver/usage_keyboard.h"
#include "platform/pc_keyboard.h"

// The PC key at the position of an SDL scancode; false for keys with no PC scan code of
// their own (Windows keys, media keys, ...).
bool window_pc_key(int sdl_scancode, PcKey* key);

// The lock states of the host keyboard, which the window follows.
using HostLocks = KeyLocks;

class WindowKeyboard {
public:
    // A key went down (or repeated) or up. hangul says the host reports it as the Korean
    // keyboard's Hangul key, which types Shift-Space. Returns true when a key word went
    // into the BIOS buffer. The flags byte is updated either way.
    bool key_event(int sdl_scancode, bool down, bool repeat, bool hangul, HostLocks locks);
    // The program has read what was typed: the flags follow the held keys again (the Hangul
    // key holds a Shift bit only while its word is read).
    void word_read();
    // Focus lost: nothing counts as held any more.
    void release_all();
    void set_locks(HostLocks locks);
    uint8_t flags() const { return keys_.flags(); }

private:
    UsageKeyboard keys_;
};
