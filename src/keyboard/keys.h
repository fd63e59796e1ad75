// Key reading: BIOS key words become KeyCodes in the current-key variables.
//
// KeyCode: the character byte of the key word, or 1000 + the scan code when that byte is 0
// (F2 = 1060, Alt-X = 1045, Up = 1072).
#pragma once

#include <cstdint>

#include "platform/pc_keys.h"

// The current key, as get_key and classify_command_key leave it; zero at power-on.
struct KeysState {
    uint16_t raw_key = 0;       // the key word as read (or replayed)
    uint16_t key_code = 0;      // its KeyCode
    uint16_t key_char = 0;      // the character byte, or the scan code when that byte is 0
    uint16_t key_extended = 0;  // 1 when the character byte was 0
    uint16_t command_key = 0;   // set by classify_command_key
};
extern KeysState keys_state;

// The names the program uses: references into keys_state, as cheap as plain globals.
inline constexpr uint16_t& raw_key = keys_state.raw_key;
inline constexpr uint16_t& key_code = keys_state.key_code;
inline constexpr uint16_t& key_char = keys_state.key_char;
inline constexpr uint16_t& key_extended = keys_state.key_extended;
inline constexpr uint16_t& command_key = keys_state.command_key;

// The KeyCode of a key word whose character byte is 0: 1000 + its high byte.
constexpr uint16_t extended_key_code(uint8_t high) { return uint16_t(1000 + high); }

// Key codes the program names: characters (Ctrl with a letter types the letter's place in the
// alphabet), then extended keys from their key words' high bytes.
enum : uint16_t {
    KEY_CTRL_A = 1, KEY_CTRL_C = 3, KEY_CTRL_D = 4, KEY_CTRL_E = 5, KEY_CTRL_F = 6,
    KEY_CTRL_G = 7, KEY_BACKSPACE = 8, KEY_TAB = 9, KEY_CTRL_K = 11, KEY_ENTER = 13,
    KEY_CTRL_N = 14, KEY_CTRL_R = 18, KEY_CTRL_S = 19, KEY_CTRL_W = 23, KEY_CTRL_X = 24,
    KEY_CTRL_Y = 25, KEY_CTRL_Z = 26, KEY_ESC = 27, KEY_SPACE = 32, KEY_PLUS = '+',
    KEY_ALT_G = extended_key_code(PC_SCAN_G),  // Alt with a letter: the letter's scan code
    KEY_ALT_X = extended_key_code(PC_SCAN_X),
    KEY_F1 = extended_key_code(PC_SCAN_F1), KEY_F2 = extended_key_code(PC_SCAN_F2),
    KEY_F3 = extended_key_code(PC_SCAN_F3), KEY_F4 = extended_key_code(PC_SCAN_F4),
    KEY_F5 = extended_key_code(PC_SCAN_F5), KEY_F9 = extended_key_code(PC_SCAN_F9),
    KEY_F10 = extended_key_code(PC_SCAN_F10),
    KEY_HOME = extended_key_code(PC_SCAN_HOME), KEY_UP = extended_key_code(PC_SCAN_UP),
    KEY_PGUP = extended_key_code(PC_SCAN_PGUP), KEY_LEFT = extended_key_code(PC_SCAN_LEFT),
    KEY_RIGHT = extended_key_code(PC_SCAN_RIGHT), KEY_END = extended_key_code(PC_SCAN_END),
    KEY_DOWN = extended_key_code(PC_SCAN_DOWN), KEY_PGDN = extended_key_code(PC_SCAN_PGDN),
    KEY_INS = extended_key_code(PC_SCAN_INSERT), KEY_DEL = extended_key_code(PC_SCAN_DELETE),
    KEY_CTRL_LEFT = extended_key_code(PC_CODE_CTRL_LEFT), KEY_CTRL_RIGHT = extended_key_code(PC_CODE_CTRL_RIGHT),
};
static_assert(KEY_F2 == 1060 && KEY_ALT_X == 1045 && KEY_UP == 1072, "the examples above");

// 1 when a key waits (it stays waiting); never blocks. 1 at once while a macro plays; a
// waiting macro hot key is taken out of the buffer and acted on here (macros.h).
uint16_t key_available();
// Waits for the next key and sets raw_key, key_code, key_char and key_extended. Hands out the
// playing macro's keys instead of the keyboard's and appends each key to a running recording.
void get_key();
// Sets command_key (1 for the 20 command keys) from key_code and returns it.
uint16_t classify_command_key();
// 1 when a Shift key is held for the current key: for a key a macro replayed, the Shift state
// recorded with it; otherwise the flags byte at the moment of the call.
uint16_t shift_pressed();
