/*
 * Maps physical key places to PC keys and browser code names to those places, both from one
 * constant table. A browser key takes two lookups, first from its name to a usage and then from
 * the usage to a scan code, while a caller that already holds a usage needs only the second. Both
 * lookups scan the table from the start and take the first match, so a usage or name should appear
 * in one row only.
 */
#include "driver/physical_keys.h"

namespace {

// One place on the keyboard. When has_pc is false, pc holds only a default value and must not be
// used.
struct PhysicalKey {
    uint16_t usage;
    const char* code;  // the KeyboardEvent.code name, or nullptr for a place without one
    PcKey pc;
    bool has_pc;
};

// A key whose scan code stands alone, without the grey mark.
constexpr PhysicalKey plain(uint16_t usage, const char* code, uint8_t scan) {
    return PhysicalKey{usage, code, PcKey{scan, false}, true};
}
// A key told apart from its plain twin only by the grey mark: Enter and NumpadEnter both carry
// PC_SCAN_RETURN, as Slash and NumpadDivide both carry PC_SCAN_SLASH.
constexpr PhysicalKey grey(uint16_t usage, const char* code, uint8_t scan) {
    return PhysicalKey{usage, code, PcKey{scan, true}, true};
}
// A place the browser names but the PC keyboard has no scan code for.
constexpr PhysicalKey no_pc_key(uint16_t usage, const char* code) { return PhysicalKey{usage, code, PcKey{}, false}; }

// Rows run in order of usage for the reader's sake; the lookups do not rely on it. Usages without
// a row, such as 0x46 and 0x48, are unknown to both lookups. Two usages may share one PC key, as
// 0x31 and 0x32 do, so a PC key does not lead back to a single usage. The right Ctrl and Alt are
// the left ones' scan codes marked grey, whereas the right Shift has a scan code of its own.
constexpr PhysicalKey KEYS[] = {
    plain(0x04, "KeyA", PC_SCAN_A), plain(0x05, "KeyB", PC_SCAN_B), plain(0x06, "KeyC", PC_SCAN_C),
    plain(0x07, "KeyD", PC_SCAN_D), plain(0x08, "KeyE", PC_SCAN_E), plain(0x09, "KeyF", PC_SCAN_F),
    plain(0x0A, "KeyG", PC_SCAN_G), plain(0x0B, "KeyH", PC_SCAN_H), plain(0x0C, "KeyI", PC_SCAN_I),
    plain(0x0D, "KeyJ", PC_SCAN_J), plain(0x0E, "KeyK", PC_SCAN_K), plain(0x0F, "KeyL", PC_SCAN_L),
    plain(0x10, "KeyM", PC_SCAN_M), plain(0x11, "KeyN", PC_SCAN_N), plain(0x12, "KeyO", PC_SCAN_O),
    plain(0x13, "KeyP", PC_SCAN_P), plain(0x14, "KeyQ", PC_SCAN_Q), plain(0x15, "KeyR", PC_SCAN_R),
    plain(0x16, "KeyS", PC_SCAN_S), plain(0x17, "KeyT", PC_SCAN_T), plain(0x18, "KeyU", PC_SCAN_U),
    plain(0x19, "KeyV", PC_SCAN_V), plain(0x1A, "KeyW", PC_SCAN_W), plain(0x1B, "KeyX", PC_SCAN_X),
    plain(0x1C, "KeyY", PC_SCAN_Y), plain(0x1D, "KeyZ", PC_SCAN_Z),
    // The main row: 1 ... 9, 0 have scan codes 2 ... 11.
    plain(0x1E, "Digit1", PC_SCAN_1), plain(0x1F, "Digit2", PC_SCAN_2), plain(0x20, "Digit3", PC_SCAN_3),
    plain(0x21, "Digit4", PC_SCAN_4), plain(0x22, "Digit5", PC_SCAN_5), plain(0x23, "Digit6", PC_SCAN_6),
    plain(0x24, "Digit7", PC_SCAN_7), plain(0x25, "Digit8", PC_SCAN_8), plain(0x26, "Digit9", PC_SCAN_9),
    plain(0x27, "Digit0", PC_SCAN_0), plain(0x28, "Enter", PC_SCAN_RETURN), plain(0x29, "Escape", PC_SCAN_ESC),
    plain(0x2A, "Backspace", PC_SCAN_BACKSPACE), plain(0x2B, "Tab", PC_SCAN_TAB),
    plain(0x2C, "Space", PC_SCAN_SPACE), plain(0x2D, "Minus", PC_SCAN_MINUS), plain(0x2E, "Equal", PC_SCAN_EQUALS),
    plain(0x2F, "BracketLeft", PC_SCAN_LEFT_BRACKET), plain(0x30, "BracketRight", PC_SCAN_RIGHT_BRACKET),
    plain(0x31, "Backslash", PC_SCAN_BACKSLASH),
    plain(0x32, nullptr, PC_SCAN_BACKSLASH),  // the ISO keyboard's # key sits where the backslash is
    plain(0x33, "Semicolon", PC_SCAN_SEMICOLON), plain(0x34, "Quote", PC_SCAN_APOSTROPHE),
    plain(0x35, "Backquote", PC_SCAN_GRAVE), plain(0x36, "Comma", PC_SCAN_COMMA),
    plain(0x37, "Period", PC_SCAN_PERIOD), plain(0x38, "Slash", PC_SCAN_SLASH),
    plain(0x39, "CapsLock", PC_SCAN_CAPS_LOCK), plain(0x3A, "F1", PC_SCAN_F1), plain(0x3B, "F2", PC_SCAN_F2),
    plain(0x3C, "F3", PC_SCAN_F3), plain(0x3D, "F4", PC_SCAN_F4), plain(0x3E, "F5", PC_SCAN_F5),
    plain(0x3F, "F6", PC_SCAN_F6), plain(0x40, "F7", PC_SCAN_F7), plain(0x41, "F8", PC_SCAN_F8),
    plain(0x42, "F9", PC_SCAN_F9), plain(0x43, "F10", PC_SCAN_F10), plain(0x44, "F11", PC_SCAN_F11),
    plain(0x45, "F12", PC_SCAN_F12), plain(0x47, "ScrollLock", PC_SCAN_SCROLL_LOCK),
    grey(0x49, "Insert", PC_SCAN_INSERT), grey(0x4A, "Home", PC_SCAN_HOME), grey(0x4B, "PageUp", PC_SCAN_PGUP),
    grey(0x4C, "Delete", PC_SCAN_DELETE), grey(0x4D, "End", PC_SCAN_END), grey(0x4E, "PageDown", PC_SCAN_PGDN),
    grey(0x4F, "ArrowRight", PC_SCAN_RIGHT), grey(0x50, "ArrowLeft", PC_SCAN_LEFT),
    grey(0x51, "ArrowDown", PC_SCAN_DOWN), grey(0x52, "ArrowUp", PC_SCAN_UP),
    plain(0x53, "NumLock", PC_SCAN_NUM_LOCK),
    // The keypad keeps scan codes of its own, so keypad 1 is not main-row 1.
    grey(0x54, "NumpadDivide", PC_SCAN_SLASH), plain(0x55, "NumpadMultiply", PC_SCAN_KP_MULTIPLY),
    plain(0x56, "NumpadSubtract", PC_SCAN_KP_MINUS), plain(0x57, "NumpadAdd", PC_SCAN_KP_PLUS),
    grey(0x58, "NumpadEnter", PC_SCAN_RETURN), plain(0x59, "Numpad1", PC_SCAN_KP_1),
    plain(0x5A, "Numpad2", PC_SCAN_KP_2), plain(0x5B, "Numpad3", PC_SCAN_KP_3),
    plain(0x5C, "Numpad4", PC_SCAN_KP_4), plain(0x5D, "Numpad5", PC_SCAN_KP_5),
    plain(0x5E, "Numpad6", PC_SCAN_KP_6), plain(0x5F, "Numpad7", PC_SCAN_KP_7),
    plain(0x60, "Numpad8", PC_SCAN_KP_8), plain(0x61, "Numpad9", PC_SCAN_KP_9),
    plain(0x62, "Numpad0", PC_SCAN_KP_0), plain(0x63, "NumpadDecimal", PC_SCAN_KP_PERIOD),
    plain(0x64, "IntlBackslash", PC_SCAN_NON_US_BACKSLASH),
    no_pc_key(0x90, "Lang1"),
    plain(0xE0, "ControlLeft", PC_SCAN_LEFT_CTRL), plain(0xE1, "ShiftLeft", PC_SCAN_LEFT_SHIFT),
    plain(0xE2, "AltLeft", PC_SCAN_LEFT_ALT), grey(0xE4, "ControlRight", PC_SCAN_LEFT_CTRL),
    plain(0xE5, "ShiftRight", PC_SCAN_RIGHT_SHIFT), grey(0xE6, "AltRight", PC_SCAN_LEFT_ALT),
};

}  // namespace

// Leaves *key untouched on false, which covers both a usage without a row and one whose row has no
// PC key.
bool pc_key_of_usage(uint16_t usage, PcKey* key) {
    for (const PhysicalKey& k : KEYS)
        if (k.usage == usage) {
            // Lang1 ends here: its name yields usage 0x90, but that usage yields no PC key, so a
            // caller has to handle it by its usage.
            if (!k.has_pc) return false;
            *key = k.pc;
            return true;
        }
    return false;
}

// The match is exact, letter case included. A true result does not promise a PC key for the usage.
bool usage_of_code_name(std::string_view code, uint16_t* usage) {
    for (const PhysicalKey& k : KEYS)
        if (k.code && code == k.code) {
            *usage = k.usage;
            return true;
        }
    return false;
}
