// Physical keys by a neutral identity: the USB HID usage of the keyboard page (0x07), the
// number a USB keyboard sends for the key's place, whatever its label. SDL's scancodes are
// these numbers, and the browser's KeyboardEvent.code names stand for them. The back ends
// that read physical keys (the window, the web page) find the PC key at each place here, so
// that they give the program the same BIOS key words.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc_keyboard.h"

// Usages the keyboard bookkeeping needs by name.
constexpr uint16_t USAGE_CAPS_LOCK = 0x39;
constexpr uint16_t USAGE_SCROLL_LOCK = 0x47;
constexpr uint16_t USAGE_INSERT = 0x49;
constexpr uint16_t USAGE_NUM_LOCK = 0x53;
constexpr uint16_t USAGE_KEYPAD_ENTER = 0x58;
constexpr uint16_t USAGE_KEYPAD_1 = 0x59;
constexpr uint16_t USAGE_KEYPAD_0 = 0x62;
constexpr uint16_t USAGE_KEYPAD_DECIMAL = 0x63;
constexpr uint16_t USAGE_LANG1 = 0x90;  // the Korean keyboard's Hangul key
constexpr uint16_t USAGE_LEFT_CTRL = 0xE0;
constexpr uint16_t USAGE_LEFT_SHIFT = 0xE1;
constexpr uint16_t USAGE_LEFT_ALT = 0xE2;
constexpr uint16_t USAGE_RIGHT_CTRL = 0xE4;
constexpr uint16_t USAGE_RIGHT_SHIFT = 0xE5;
constexpr uint16_t USAGE_RIGHT_ALT = 0xE6;

// The PC key at the place of a usage (scan code set 1, grey for the E0 keys); false for places
// with no PC scan code of their own (Windows keys, media keys, the Hangul key, ...).
bool pc_key_of_usage(uint16_t usage, PcKey* key);

// The usage a KeyboardEvent.code name stands for ("KeyA", "Numpad1", "ShiftLeft", "Lang1");
// false for names this table does not know.
bool usage_of_code_name(std::string_view code, uint16_t* usage);
