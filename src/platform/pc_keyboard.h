// What the PC BIOS keyboard interrupt makes of a key press on a US keyboard: the key word
// (scan code high, character byte low) that INT 16h reports for a physical key and the
// modifier state, including the numeric keypad's own scan codes and Alt with keypad digits.
#pragma once

#include <cstdint>

#include "platform/pc_keys.h"

// A physical key: its scan code (set 1 make code) and whether the keyboard sends it with the
// E0 prefix (the grey cursor block, keypad Enter and keypad '/').
struct PcKey {
    uint8_t scan = 0;
    bool grey = false;
};

// The key word for key pressed with the modifier and lock bits of flags (the BIOS flags
// byte); false when the BIOS reports nothing for it (a modifier, F11, Ctrl-1, ...).
bool pc_key_word(PcKey key, uint8_t flags, uint16_t* word);

// The digit 0-9 of a keypad key typed with Alt held, or -1 for any other key. The BIOS adds
// such digits up and reports the character code (scan code 0) when Alt is released.
int pc_alt_keypad_digit(PcKey key);

// The physical key and Shift need for an ASCII character on a US keyboard; false for a
// character no key types (above 126, control characters other than Tab, Enter and Esc).
bool pc_key_for_char(char c, PcKey* key, bool* shift);
