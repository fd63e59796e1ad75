// The physical-key table the window and the web page share, against the key script's own
// names for the same keys (a separate table of a US keyboard): every place the browser names
// must give the key word the headless driver gives for that key, alone and with each modifier.
#include <gtest/gtest.h>

#include <cstdio>

#include "driver/headless/key_script.h"
#include "driver/physical_keys.h"
#include "platform/bios.h"

namespace {

struct Place {
    const char* code;   // KeyboardEvent.code
    const char* token;  // the key script's name of the same key
};

constexpr Place PLACES[] = {
    {"KeyA", "a"}, {"KeyB", "b"}, {"KeyC", "c"}, {"KeyD", "d"}, {"KeyE", "e"}, {"KeyF", "f"},
    {"KeyG", "g"}, {"KeyH", "h"}, {"KeyI", "i"}, {"KeyJ", "j"}, {"KeyK", "k"}, {"KeyL", "l"},
    {"KeyM", "m"}, {"KeyN", "n"}, {"KeyO", "o"}, {"KeyP", "p"}, {"KeyQ", "q"}, {"KeyR", "r"},
    {"KeyS", "s"}, {"KeyT", "t"}, {"KeyU", "u"}, {"KeyV", "v"}, {"KeyW", "w"}, {"KeyX", "x"},
    {"KeyY", "y"}, {"KeyZ", "z"},
    {"Digit1", "1"}, {"Digit2", "2"}, {"Digit3", "3"}, {"Digit4", "4"}, {"Digit5", "5"},
    {"Digit6", "6"}, {"Digit7", "7"}, {"Digit8", "8"}, {"Digit9", "9"}, {"Digit0", "0"},
    {"Minus", "-"}, {"Equal", "="}, {"BracketLeft", "["}, {"BracketRight", "]"}, {"Backslash", "\\"},
    {"Semicolon", ";"}, {"Quote", "'"}, {"Backquote", "`"}, {"Comma", ","}, {"Period", "."},
    {"Slash", "/"},
    {"Enter", "Enter"}, {"Escape", "Esc"}, {"Backspace", "Backspace"}, {"Tab", "Tab"}, {"Space", "Space"},
    {"F1", "F1"}, {"F2", "F2"}, {"F3", "F3"}, {"F4", "F4"}, {"F5", "F5"}, {"F6", "F6"}, {"F7", "F7"},
    {"F8", "F8"}, {"F9", "F9"}, {"F10", "F10"},
    {"Insert", "Ins"}, {"Delete", "Del"}, {"Home", "Home"}, {"End", "End"}, {"PageUp", "PgUp"},
    {"PageDown", "PgDn"}, {"ArrowUp", "Up"}, {"ArrowDown", "Down"}, {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"Numpad0", "KP0"}, {"Numpad1", "KP1"}, {"Numpad2", "KP2"}, {"Numpad3", "KP3"}, {"Numpad4", "KP4"},
    {"Numpad5", "KP5"}, {"Numpad6", "KP6"}, {"Numpad7", "KP7"}, {"Numpad8", "KP8"}, {"Numpad9", "KP9"},
    {"NumpadDecimal", "KP."}, {"NumpadDivide", "KP/"}, {"NumpadMultiply", "KP*"}, {"NumpadSubtract", "KP-"},
    {"NumpadAdd", "KP+"}, {"NumpadEnter", "KPEnter"},
};

std::string hex(uint16_t w) {
    char b[8];
    std::snprintf(b, sizeof b, "0x%04X", w);
    return b;
}

TEST(PhysicalKeys, EveryNamedPlaceTypesWhatTheKeyScriptTypes) {
    struct Modifier {
        const char* prefix;
        uint8_t flags;
    } modifiers[] = {{"", 0}, {"Shift-", SHIFT_FLAG_LEFT_SHIFT}, {"Ctrl-", SHIFT_FLAG_CTRL}, {"Alt-", SHIFT_FLAG_ALT}};
    for (const Place& p : PLACES) {
        uint16_t usage = 0;
        ASSERT_TRUE(usage_of_code_name(p.code, &usage)) << p.code;
        PcKey key;
        ASSERT_TRUE(pc_key_of_usage(usage, &key)) << p.code;
        for (const Modifier& m : modifiers) {
            // Alt with a keypad digit is a digit of an Alt-KPnnn code in a key script.
            if (m.flags == SHIFT_FLAG_ALT && p.token[0] == 'K' && p.token[2] >= '0' && p.token[2] <= '9') continue;
            ScriptStep step;
            std::string token = std::string(m.prefix) + p.token;
            bool scripted = parse_key_token(token, &step);
            uint16_t word = 0;
            bool typed = pc_key_word(key, uint8_t(SHIFT_FLAG_NUM_LOCK | m.flags), &word);
            // The key script refuses a combination the BIOS does not report (Ctrl-1, Alt-KP5).
            EXPECT_EQ(typed, scripted) << token;
            if (typed && scripted) {
                EXPECT_EQ(hex(word), hex(step.word)) << token << " from " << p.code;
            }
        }
    }
}

TEST(PhysicalKeys, PlacesWithoutAKeyWord) {
    // Modifiers and locks have PC scan codes but type nothing; the Hangul key and the Windows
    // keys have no scan code at all (the Hangul key is handled by the back ends).
    for (const char* code : {"ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight",
                             "CapsLock", "NumLock", "ScrollLock", "F11", "F12", "IntlBackslash"}) {
        uint16_t usage = 0;
        PcKey key;
        ASSERT_TRUE(usage_of_code_name(code, &usage)) << code;
        ASSERT_TRUE(pc_key_of_usage(usage, &key)) << code;
        uint16_t word = 0;
        EXPECT_FALSE(pc_key_word(key, SHIFT_FLAG_NUM_LOCK, &word)) << code << " typed " << hex(word);
    }
    uint16_t usage = 0;
    PcKey key;
    ASSERT_TRUE(usage_of_code_name("Lang1", &usage));
    EXPECT_EQ(usage, USAGE_LANG1);
    EXPECT_FALSE(pc_key_of_usage(usage, &key));
    for (const char* code : {"MetaLeft", "ContextMenu", "", "keya", "KeyA "})
        EXPECT_FALSE(usage_of_code_name(code, &usage)) << "'" << code << "'";
}

TEST(PhysicalKeys, ModifierUsagesAndTheirSides) {
    struct Case {
        const char* code;
        uint16_t usage;
        PcKey key;
    } cases[] = {
        {"ControlLeft", USAGE_LEFT_CTRL, {PC_SCAN_LEFT_CTRL, false}},
        {"ControlRight", USAGE_RIGHT_CTRL, {PC_SCAN_LEFT_CTRL, true}},
        {"ShiftLeft", USAGE_LEFT_SHIFT, {PC_SCAN_LEFT_SHIFT, false}},
        {"ShiftRight", USAGE_RIGHT_SHIFT, {PC_SCAN_RIGHT_SHIFT, false}},
        {"AltLeft", USAGE_LEFT_ALT, {PC_SCAN_LEFT_ALT, false}},
        {"AltRight", USAGE_RIGHT_ALT, {PC_SCAN_LEFT_ALT, true}},
    };
    for (const Case& c : cases) {
        uint16_t usage = 0;
        PcKey key;
        ASSERT_TRUE(usage_of_code_name(c.code, &usage));
        EXPECT_EQ(usage, c.usage) << c.code;
        ASSERT_TRUE(pc_key_of_usage(usage, &key));
        EXPECT_EQ(key.scan, c.key.scan) << c.code;
        EXPECT_EQ(key.grey, c.key.grey) << c.code;
    }
}

}  // namespace
