// The PC keyboard's numbers in one place, below every translator (pc_keyboard, the key script,
// the window and terminal back ends) and the program's key names: the scan codes of the
// physical keys of a US keyboard (set 1 make codes, as the keyboard interrupt reads them) and
// the key words INT 16h reports: in the high byte the scan code, or the BIOS's own code for a
// combination, in the low byte the character (0 for none).
#pragma once

#include <cstdint>

// Scan codes by the key's position. The grey keys (the cursor block, keypad Enter and keypad
// '/') send the code of their main-block or keypad twin with the E0 prefix.
enum : uint8_t {
    PC_SCAN_ESC = 0x01,
    PC_SCAN_1 = 0x02, PC_SCAN_2 = 0x03, PC_SCAN_3 = 0x04, PC_SCAN_4 = 0x05, PC_SCAN_5 = 0x06,
    PC_SCAN_6 = 0x07, PC_SCAN_7 = 0x08, PC_SCAN_8 = 0x09, PC_SCAN_9 = 0x0A, PC_SCAN_0 = 0x0B,
    PC_SCAN_MINUS = 0x0C, PC_SCAN_EQUALS = 0x0D, PC_SCAN_BACKSPACE = 0x0E, PC_SCAN_TAB = 0x0F,
    PC_SCAN_Q = 0x10, PC_SCAN_W = 0x11, PC_SCAN_E = 0x12, PC_SCAN_R = 0x13, PC_SCAN_T = 0x14,
    PC_SCAN_Y = 0x15, PC_SCAN_U = 0x16, PC_SCAN_I = 0x17, PC_SCAN_O = 0x18, PC_SCAN_P = 0x19,
    PC_SCAN_LEFT_BRACKET = 0x1A, PC_SCAN_RIGHT_BRACKET = 0x1B,
    PC_SCAN_RETURN = 0x1C,  // Enter; the grey one is keypad Enter
    PC_SCAN_LEFT_CTRL = 0x1D,  // the grey one is the right Ctrl
    PC_SCAN_A = 0x1E, PC_SCAN_S = 0x1F, PC_SCAN_D = 0x20, PC_SCAN_F = 0x21, PC_SCAN_G = 0x22,
    PC_SCAN_H = 0x23, PC_SCAN_J = 0x24, PC_SCAN_K = 0x25, PC_SCAN_L = 0x26,
    PC_SCAN_SEMICOLON = 0x27, PC_SCAN_APOSTROPHE = 0x28, PC_SCAN_GRAVE = 0x29,
    PC_SCAN_LEFT_SHIFT = 0x2A, PC_SCAN_BACKSLASH = 0x2B,
    PC_SCAN_Z = 0x2C, PC_SCAN_X = 0x2D, PC_SCAN_C = 0x2E, PC_SCAN_V = 0x2F, PC_SCAN_B = 0x30,
    PC_SCAN_N = 0x31, PC_SCAN_M = 0x32,
    PC_SCAN_COMMA = 0x33, PC_SCAN_PERIOD = 0x34,
    PC_SCAN_SLASH = 0x35,  // the grey one is keypad '/'
    PC_SCAN_RIGHT_SHIFT = 0x36, PC_SCAN_KP_MULTIPLY = 0x37,
    PC_SCAN_LEFT_ALT = 0x38,  // the grey one is the right Alt
    PC_SCAN_SPACE = 0x39, PC_SCAN_CAPS_LOCK = 0x3A,
    PC_SCAN_F1 = 0x3B, PC_SCAN_F2 = 0x3C, PC_SCAN_F3 = 0x3D, PC_SCAN_F4 = 0x3E, PC_SCAN_F5 = 0x3F,
    PC_SCAN_F6 = 0x40, PC_SCAN_F7 = 0x41, PC_SCAN_F8 = 0x42, PC_SCAN_F9 = 0x43, PC_SCAN_F10 = 0x44,
    PC_SCAN_NUM_LOCK = 0x45, PC_SCAN_SCROLL_LOCK = 0x46,
    // The keypad, named by the cursor keys it doubles as (the grey block sends the same codes).
    PC_SCAN_HOME = 0x47, PC_SCAN_UP = 0x48, PC_SCAN_PGUP = 0x49, PC_SCAN_KP_MINUS = 0x4A,
    PC_SCAN_LEFT = 0x4B, PC_SCAN_KP_5 = 0x4C, PC_SCAN_RIGHT = 0x4D, PC_SCAN_KP_PLUS = 0x4E,
    PC_SCAN_END = 0x4F, PC_SCAN_DOWN = 0x50, PC_SCAN_PGDN = 0x51, PC_SCAN_INSERT = 0x52,
    PC_SCAN_DELETE = 0x53,
    PC_SCAN_NON_US_BACKSLASH = 0x56, PC_SCAN_F11 = 0x57, PC_SCAN_F12 = 0x58,
};

// The keypad's keys by their digits.
enum : uint8_t {
    PC_SCAN_KP_7 = PC_SCAN_HOME, PC_SCAN_KP_8 = PC_SCAN_UP, PC_SCAN_KP_9 = PC_SCAN_PGUP,
    PC_SCAN_KP_4 = PC_SCAN_LEFT, PC_SCAN_KP_6 = PC_SCAN_RIGHT,
    PC_SCAN_KP_1 = PC_SCAN_END, PC_SCAN_KP_2 = PC_SCAN_DOWN, PC_SCAN_KP_3 = PC_SCAN_PGDN,
    PC_SCAN_KP_0 = PC_SCAN_INSERT, PC_SCAN_KP_PERIOD = PC_SCAN_DELETE,
};

// The codes the BIOS reports in the high byte, with character 0, for combinations that have
// no scan code of their own. Each function-key group runs F1 ... F10.
enum : uint8_t {
    PC_CODE_SHIFT_F1 = 0x54,
    PC_CODE_CTRL_F1 = 0x5E,
    PC_CODE_ALT_F1 = 0x68,
    PC_CODE_CTRL_LEFT = 0x73,
    PC_CODE_CTRL_RIGHT = 0x74,
};

// A key word from its high and low byte.
constexpr uint16_t pc_word(uint8_t high, uint8_t character = 0) { return uint16_t(high << 8 | character); }

// Key words the translators and the program name.
enum : uint16_t {
    PC_WORD_ESC = pc_word(PC_SCAN_ESC, 0x1B),
    PC_WORD_SPACE = pc_word(PC_SCAN_SPACE, ' '),  // also Shift-Space, which the Hangul key types
    PC_WORD_ALT_X = pc_word(PC_SCAN_X),           // Alt with a letter: its scan code, character 0
};

// The position of a letter key in keyboard order, the rows Q ... P, A ... L, Z ... M giving
// 0 ... 9, 10 ... 18, 19 ... 25; -1 for a scan code that is no letter.
constexpr int pc_letter_position(uint8_t scan) {
    if (scan >= PC_SCAN_Q && scan <= PC_SCAN_P) return scan - PC_SCAN_Q;
    if (scan >= PC_SCAN_A && scan <= PC_SCAN_L) return 10 + (scan - PC_SCAN_A);
    if (scan >= PC_SCAN_Z && scan <= PC_SCAN_M) return 19 + (scan - PC_SCAN_Z);
    return -1;
}
