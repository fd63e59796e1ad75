// The web page's keyboard bookkeeping without a browser: browser key events (by code name, with
// the modifier bits the browser reports) in, BIOS key words and flags out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/physical_keys.h"
#include "driver/web/web_keyboard.h"
#include "platform/bios.h"

namespace {

struct Key {
    const char* code;
    bool down;
    // What the browser reports with the event.
    bool shift = false, ctrl = false, alt = false;
    int keypad_types_digit = -1;
    bool hangul = false;
};

struct Typed {
    uint16_t word;
    uint8_t flags;  // the flags byte when the word was read
};

class WebKeys : public ::testing::Test {
protected:
    void SetUp() override {
        bios_reset();
        bios_set_tick_override([]() -> uint32_t { return 0; });  // an empty buffer is not waited on
    }
    void TearDown() override { bios_reset(); }

    std::vector<Typed> run(const std::vector<Key>& keys) {
        std::vector<Typed> typed;
        for (const Key& k : keys) {
            WebKeyEvent e;
            if (!usage_of_code_name(k.code, &e.usage)) e.usage = 0;
            e.down = k.down;
            e.shift = k.shift;
            e.ctrl = k.ctrl;
            e.alt = k.alt;
            e.keypad_types_digit = k.keypad_types_digit;
            e.hangul = k.hangul;
            keyboard.key_event(e);
            uint16_t w;
            while (bios_key_peek(&w)) {
                typed.push_back({bios_key_read(), bios_shift_flags()});
                keyboard.word_read();
            }
        }
        return typed;
    }

    std::vector<uint16_t> words(const std::vector<Key>& keys) {
        std::vector<uint16_t> out;
        for (const Typed& t : run(keys)) out.push_back(t.word);
        return out;
    }

    WebKeyboard keyboard;
};

std::string hex(const std::vector<uint16_t>& words) {
    std::string s;
    for (uint16_t w : words) {
        char b[8];
        std::snprintf(b, sizeof b, "%04X ", w);
        s += b;
    }
    return s;
}

TEST_F(WebKeys, TheHangulKeyIsShiftSpaceWithAShiftBitOnlyWhileItIsRead) {
    for (Key hangul : {Key{"Lang1", true, false, false, false, -1, true},
                       Key{"AltRight", true, false, false, false, -1, true}}) {  // the right Alt key as HangulMode
        std::vector<Typed> t = run({hangul});
        ASSERT_EQ(t.size(), 1u) << hangul.code;
        EXPECT_EQ(t[0].word, 0x3920) << hangul.code;
        EXPECT_TRUE(t[0].flags & SHIFT_FLAG_LEFT_SHIFT) << hangul.code;
        EXPECT_FALSE(t[0].flags & SHIFT_FLAG_ALT) << hangul.code;
        EXPECT_FALSE(bios_shift_flags() & (SHIFT_FLAG_LEFT_SHIFT | SHIFT_FLAG_RIGHT_SHIFT)) << "after " << hangul.code;
        hangul.down = false;
        EXPECT_TRUE(run({hangul}).empty());
    }
    // Shift-Space itself.
    std::vector<Typed> t = run({{"ShiftLeft", true, true}, {"Space", true, true}, {"Space", false, true}, {"ShiftLeft", false}});
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].word, 0x3920);
    EXPECT_TRUE(t[0].flags & SHIFT_FLAG_LEFT_SHIFT);
}

TEST_F(WebKeys, TheKeypadTypesWhatTheBrowserSaysAndKeepsItsScanCodes) {
    struct Case {
        std::vector<Key> keys;
        std::vector<uint16_t> words;
    } cases[] = {
        {{{"Numpad1", true, false, false, false, 1}}, {0x4F31}},
        {{{"Numpad1", true, false, false, false, 0}}, {0x4F00}},
        // Shift with Num Lock on: the browser says End; with Num Lock off and Shift: the digit.
        {{{"Numpad1", true, true, false, false, 0}}, {0x4F00}},
        {{{"Numpad1", true, true, false, false, 1}}, {0x4F31}},
        {{{"NumpadDecimal", true, false, false, false, 1}}, {0x532E}},
        {{{"Numpad0", true, false, false, false, 1}}, {0x5230}},
        {{{"NumpadDivide", true}}, {0xE02F}},
        {{{"NumpadEnter", true}}, {0xE00D}},
        {{{"NumpadMultiply", true}, {"NumpadSubtract", true}, {"NumpadAdd", true}}, {0x372A, 0x4A2D, 0x4E2B}},
        {{{"Digit1", true}}, {0x0231}},  // main-row 1 is another key
        {{{"End", true}}, {0x4F00}},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(words(c.keys)), hex(c.words)) << c.keys[0].code;
}

TEST_F(WebKeys, AltWithKeypadDigitsTypesTheCodeWhenAltGoesUp) {
    EXPECT_EQ(hex(words({{"AltLeft", true, false, false, true},
                         {"Numpad2", true, false, false, true, 1},
                         {"Numpad3", true, false, false, true, 1},
                         {"Numpad3", false, false, false, true, 1},
                         {"Numpad3", true, false, false, true, 1},
                         {"AltLeft", false}})),
              hex({0x00E9}));
    // A lost focus forgets the digits typed so far.
    run({{"AltLeft", true, false, false, true}, {"Numpad6", true, false, false, true, 1}});
    keyboard.release_all();
    EXPECT_TRUE(words({{"AltLeft", false}}).empty());
    EXPECT_EQ(bios_shift_flags() & 0x0F, 0);
}

TEST_F(WebKeys, ModifiersFollowWhatTheBrowserReportsWithEachKey) {
    // Ctrl went down while the page had no focus: the browser still says it is held.
    EXPECT_EQ(hex(words({{"KeyA", true, false, true}})), hex({0x1E01}));
    // ... and let go elsewhere: the next key reports no Ctrl.
    EXPECT_EQ(hex(words({{"KeyA", true}})), hex({0x1E61}));
    // Alt held: Alt-X, a command key; then Alt-F3.
    EXPECT_EQ(hex(words({{"AltLeft", true, false, false, true}, {"KeyX", true, false, false, true},
                         {"F3", true, false, false, true}, {"AltLeft", false}})),
              hex({0x2D00, 0x6A00}));
    // Both Shift keys: letting one go keeps the other.
    std::vector<Typed> t = run({{"ShiftLeft", true, true}, {"ShiftRight", true, true}, {"ShiftLeft", false, true},
                                {"KeyY", true, true}});
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].word, 0x1559);
    EXPECT_EQ(t[0].flags & 0x03, SHIFT_FLAG_RIGHT_SHIFT);
    // The right Alt of a layout without a Hangul key is Alt.
    EXPECT_EQ(hex(words({{"ShiftRight", false}, {"AltRight", true, false, false, true}, {"KeyX", true, false, false, true}})),
              hex({0x2D00}));
}

TEST_F(WebKeys, PlacesWithoutAPcKeyTypeNothing) {
    EXPECT_TRUE(words({{"MetaLeft", true}, {"ContextMenu", true}, {"F11", true}, {"F12", true}, {"CapsLock", true}}).empty());
    EXPECT_EQ(hex(words({{"Backspace", true}, {"Tab", true}, {"Escape", true}})), hex({0x0E08, 0x0F09, 0x011B}));
}

TEST_F(WebKeys, InsertFlipsTheInsertBit) {
    run({{"Insert", true}});
    EXPECT_TRUE(bios_shift_flags() & SHIFT_FLAG_INSERT);
    run({{"Insert", true, false, false, false, -1}});
    EXPECT_FALSE(bios_shift_flags() & SHIFT_FLAG_INSERT);
    // Keypad 0 typing its digit is no Ins.
    EXPECT_EQ(hex(words({{"Numpad0", true, false, false, false, 1}})), hex({0x5230}));
    EXPECT_FALSE(bios_shift_flags() & SHIFT_FLAG_INSERT);
}

}  // namespace
