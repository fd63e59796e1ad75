#include "driver/physical_keys.h"

namespace {

struct PhysicalKey {
    uint16_t usage;
    const char* code;  // the KeyboardEvent.code name, or nullptr for a place without one
    PcKey pc;
    bool has_pc;
};

constexpr PhysicalKey plain(uint16_t usage, const char* code, uint8_t scan) {
    return PhysicalKey{usage, code, PcKey{scan, false}, true};
}
constexpr PhysicalKey grey(uint16_t usage, const char* code, uint8_t scan) {
    return PhysicalKey{usage, code, PcKey{scan, true}, true};
}
// A place the browser names but the PC keyboard has no scan code for.
constexpr PhysicalKey no_pc_key(uint16_t usage, const char* code) { return PhysicalKey{usage, code, PcKey{}, false}; }

constexpr PhysicalKey KEYS[] = {
    plain(0x04, "KeyA", 0x1E), plain(0x05, "KeyB", 0x30), plain(0x06, "KeyC", 0x2E),
    plain(0x07, "KeyD", 0x20), plain(0x08, "KeyE", 0x12), plain(0x09, "KeyF", 0x21),
    plain(0x0A, "KeyG", 0x22), plain(0x0B, "KeyH", 0x23), plain(0x0C, "KeyI", 0x17),
    plain(0x0D, "KeyJ", 0x24), plain(0x0E, "KeyK", 0x25), plain(0x0F, "KeyL", 0x26),
    plain(0x10, "KeyM", 0x32), plain(0x11, "KeyN", 0x31), plain(0x12, "KeyO", 0x18),
    plain(0x13, "KeyP", 0x19), plain(0x14, "KeyQ", 0x10), plain(0x15, "KeyR", 0x13),
    plain(0x16, "KeyS", 0x1F), plain(0x17, "KeyT", 0x14), plain(0x18, "KeyU", 0x16),
    plain(0x19, "KeyV", 0x2F), plain(0x1A, "KeyW", 0x11), plain(0x1B, "KeyX", 0x2D),
    plain(0x1C, "KeyY", 0x15), plain(0x1D, "KeyZ", 0x2C),
    // The main row: 1 ... 9, 0 have scan codes 2 ... 11.
    plain(0x1E, "Digit1", 0x02), plain(0x1F, "Digit2", 0x03), plain(0x20, "Digit3", 0x04),
    plain(0x21, "Digit4", 0x05), plain(0x22, "Digit5", 0x06), plain(0x23, "Digit6", 0x07),
    plain(0x24, "Digit7", 0x08), plain(0x25, "Digit8", 0x09), plain(0x26, "Digit9", 0x0A),
    plain(0x27, "Digit0", 0x0B),
    plain(0x28, "Enter", 0x1C), plain(0x29, "Escape", 0x01), plain(0x2A, "Backspace", 0x0E),
    plain(0x2B, "Tab", 0x0F), plain(0x2C, "Space", 0x39), plain(0x2D, "Minus", 0x0C),
    plain(0x2E, "Equal", 0x0D), plain(0x2F, "BracketLeft", 0x1A), plain(0x30, "BracketRight", 0x1B),
    plain(0x31, "Backslash", 0x2B),
    plain(0x32, nullptr, 0x2B),  // the ISO keyboard's # key sits where the backslash is
    plain(0x33, "Semicolon", 0x27), plain(0x34, "Quote", 0x28), plain(0x35, "Backquote", 0x29),
    plain(0x36, "Comma", 0x33), plain(0x37, "Period", 0x34), plain(0x38, "Slash", 0x35),
    plain(0x39, "CapsLock", PC_SCAN_CAPS_LOCK),
    plain(0x3A, "F1", 0x3B), plain(0x3B, "F2", 0x3C), plain(0x3C, "F3", 0x3D), plain(0x3D, "F4", 0x3E),
    plain(0x3E, "F5", 0x3F), plain(0x3F, "F6", 0x40), plain(0x40, "F7", 0x41), plain(0x41, "F8", 0x42),
    plain(0x42, "F9", 0x43), plain(0x43, "F10", 0x44), plain(0x44, "F11", 0x57), plain(0x45, "F12", 0x58),
    plain(0x47, "ScrollLock", PC_SCAN_SCROLL_LOCK),
    grey(0x49, "Insert", 0x52), grey(0x4A, "Home", 0x47), grey(0x4B, "PageUp", 0x49),
    grey(0x4C, "Delete", 0x53), grey(0x4D, "End", 0x4F), grey(0x4E, "PageDown", 0x51),
    grey(0x4F, "ArrowRight", 0x4D), grey(0x50, "ArrowLeft", 0x4B), grey(0x51, "ArrowDown", 0x50),
    grey(0x52, "ArrowUp", 0x48),
    plain(0x53, "NumLock", PC_SCAN_NUM_LOCK),
    // The keypad keeps scan codes of its own, so keypad 1 is not main-row 1.
    grey(0x54, "NumpadDivide", 0x35), plain(0x55, "NumpadMultiply", 0x37), plain(0x56, "NumpadSubtract", 0x4A),
    plain(0x57, "NumpadAdd", 0x4E), grey(0x58, "NumpadEnter", 0x1C),
    plain(0x59, "Numpad1", 0x4F), plain(0x5A, "Numpad2", 0x50), plain(0x5B, "Numpad3", 0x51),
    plain(0x5C, "Numpad4", 0x4B), plain(0x5D, "Numpad5", 0x4C), plain(0x5E, "Numpad6", 0x4D),
    plain(0x5F, "Numpad7", 0x47), plain(0x60, "Numpad8", 0x48), plain(0x61, "Numpad9", 0x49),
    plain(0x62, "Numpad0", 0x52), plain(0x63, "NumpadDecimal", 0x53),
    plain(0x64, "IntlBackslash", 0x56),
    no_pc_key(0x90, "Lang1"),
    plain(0xE0, "ControlLeft", PC_SCAN_LEFT_CTRL), plain(0xE1, "ShiftLeft", PC_SCAN_LEFT_SHIFT),
    plain(0xE2, "AltLeft", PC_SCAN_LEFT_ALT), grey(0xE4, "ControlRight", PC_SCAN_LEFT_CTRL),
    plain(0xE5, "ShiftRight", PC_SCAN_RIGHT_SHIFT), grey(0xE6, "AltRight", PC_SCAN_LEFT_ALT),
};

}  // namespace

bool pc_key_of_usage(uint16_t usage, PcKey* key) {
    for (const PhysicalKey& k : KEYS)
        if (k.usage == usage) {
            if (!k.has_pc) return false;
            *key = k.pc;
            return true;
        }
    return false;
}

bool usage_of_code_name(std::string_view code, uint16_t* usage) {
    for (const PhysicalKey& k : KEYS)
        if (k.code && code == k.code) {
            *usage = k.usage;
            return true;
        }
    return false;
}
