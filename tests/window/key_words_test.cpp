// Real X key events (xdotool on Xvfb) against the key words of the PC BIOS keyboard service.
#include <cstdio>

#include "platform/bios.h"
#include "window/window_fixture.h"

namespace {

constexpr uint8_t SHIFT_BITS = SHIFT_FLAG_LEFT_SHIFT | SHIFT_FLAG_RIGHT_SHIFT;

std::string hex(uint16_t w) {
    char b[8];
    std::snprintf(b, sizeof b, "0x%04X", w);
    return b;
}

struct KeyCase {
    std::vector<std::string> xdotool;  // after "key"
    uint16_t word;
    int shift;  // 1: a Shift bit must be set while the word is read, 0: none, -1: either
};

class KeyWords : public WindowTest {
protected:
    void check(const std::vector<KeyCase>& cases) {
        for (const KeyCase& c : cases) {
            std::vector<std::string> args = {"key"};
            args.insert(args.end(), c.xdotool.begin(), c.xdotool.end());
            std::vector<ReadKey> got = type(args, 1);
            std::string what = c.xdotool[0];
            ASSERT_EQ(got.size(), 1u) << what << " gave " << got.size() << " key words";
            EXPECT_EQ(hex(got[0].word), hex(c.word)) << what;
            if (c.shift >= 0) {
                EXPECT_EQ(bool(got[0].flags & SHIFT_BITS), bool(c.shift)) << what << " shift bit";
            }
        }
    }
};

TEST_F(KeyWords, BiosTableWithNumLockOn) {
    set_num_lock(true);
    check({
        {{"F2"}, 0x3C00, 0},
        {{"alt+x"}, 0x2D00, 0},
        {{"ctrl+Right"}, 0x7400, 0},
        {{"ctrl+Left"}, 0x7300, 0},
        {{"shift+F2"}, 0x5500, 1},
        {{"ctrl+F2"}, 0x5F00, 0},
        {{"alt+F3"}, 0x6A00, 0},
        {{"F10"}, 0x4400, 0},
        {{"87"}, 0x4F31, 0},           // keypad 1 by its key code: the host's Num Lock is on
        {{"90"}, 0x5230, 0},           // keypad 0
        {{"106"}, 0xE02F, 0},          // keypad /
        {{"104"}, 0xE00D, 0},          // keypad Enter
        {{"1"}, 0x0231, 0},
        {{"shift+1"}, 0x0221, 1},
        {{"y"}, 0x1579, 0},
        {{"shift+y"}, 0x1559, 1},
        {{"ctrl+y"}, 0x1519, 0},
        {{"ctrl+a"}, 0x1E01, 0},
        {{"ctrl+z"}, 0x2C1A, 0},
        {{"alt+1"}, 0x7800, 0},
        {{"Escape"}, 0x011B, 0},
        {{"shift+Escape"}, 0x011B, 1},
        {{"space"}, 0x3920, 0},
        {{"shift+space"}, 0x3920, 1},
        {{"Return"}, 0x1C0D, 0},
        {{"Tab"}, 0x0F09, 0},
        {{"BackSpace"}, 0x0E08, 0},
        {{"shift+slash"}, 0x353F, 1},
        {{"bracketleft"}, 0x1A5B, 0},
        {{"Home"}, 0x4700, 0},
        {{"End"}, 0x4F00, 0},
        {{"Prior"}, 0x4900, 0},
        {{"Next"}, 0x5100, 0},
        {{"Insert"}, 0x5200, 0},
        {{"Delete"}, 0x5300, 0},
        {{"Up"}, 0x4800, 0},
        {{"Down"}, 0x5000, 0},
        {{"ctrl+Home"}, 0x7700, 0},
        {{"ctrl+End"}, 0x7500, 0},
        {{"ctrl+Prior"}, 0x8400, 0},
        {{"ctrl+Next"}, 0x7600, 0},
    });
}

TEST_F(KeyWords, KeypadWithoutNumLockGivesCursorKeys) {
    set_num_lock(false);
    check({
        {{"87"}, 0x4F00, 0},           // keypad 1 is End
        {{"80"}, 0x4800, 0},           // keypad 8 is Up
        {{"shift+87"}, 0x4F31, 1},     // Shift gives the digit back
        {{"End"}, 0x4F00, 0},          // the grey End is the same key word
    });
}

TEST_F(KeyWords, CapsLockFollowsTheHost) {
    type({"key", "Caps_Lock"}, 0);
    std::vector<ReadKey> got = type({"key", "y", "shift+y", "1"}, 3);
    type({"key", "Caps_Lock"}, 0);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(hex(got[0].word), "0x1559");
    EXPECT_TRUE(got[0].flags & SHIFT_FLAG_CAPS_LOCK);
    EXPECT_EQ(hex(got[1].word), "0x1579");
    EXPECT_EQ(hex(got[2].word), "0x0231");  // Caps Lock leaves the digits alone
}

TEST_F(KeyWords, AltWithKeypadDigitsTypesACharacterCode) {
    // Alt down, keypad 2 3 3 (key codes, so no lock state changes on the way), Alt up.
    std::vector<ReadKey> got = type({"keydown", "64", "key", "88", "key", "89", "key", "89", "keyup", "64"}, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(hex(got[0].word), "0x00E9");
}

TEST_F(KeyWords, KeysTheBiosDoesNotReportAreDropped) {
    // F11, F12, the Windows key and Alt-Enter (the full-screen switch) give no word.
    std::vector<ReadKey> got = type({"key", "F11", "F12", "Super_L", "alt+Return", "alt+Return", "F1"}, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(hex(got[0].word), "0x3B00");
}

TEST_F(KeyWords, HangulKeyIsShiftSpace) {
    std::vector<ReadKey> got = type({"key", "Hangul", "a"}, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(hex(got[0].word), "0x3920");
    EXPECT_TRUE(got[0].flags & SHIFT_BITS) << "a Shift bit while the word is read";
    EXPECT_EQ(hex(got[1].word), "0x1E61");
    EXPECT_FALSE(got[1].flags & SHIFT_BITS) << "the Shift bit goes with the word";
}

TEST_F(KeyWords, HangulKeyOnRightAltOfAKoreanLayout) {
    // Korean X layouts deliver the Hangul key on the right Alt key.
    x_session().run("setxkbmap", {"-layout", "kr", "-option", "korean:ralt_hangul"});
    std::vector<ReadKey> got = type({"key", "108"}, 1);
    x_session().run("setxkbmap", {"-layout", "us", "-option", ""});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(hex(got[0].word), "0x3920");
    EXPECT_TRUE(got[0].flags & SHIFT_BITS);
}

TEST_F(KeyWords, HostLayoutDoesNotMatter) {
    // On a German layout the keys marked Z and Y trade places; the words follow the keys'
    // places on a US keyboard, and so do the punctuation keys.
    x_session().run("setxkbmap", {"-layout", "de"});
    std::vector<ReadKey> got = type({"key", "z", "y", "odiaeresis", "ssharp"}, 4);
    x_session().run("setxkbmap", {"-layout", "us"});
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(hex(got[0].word), "0x1579");  // German z sits where US y does
    EXPECT_EQ(hex(got[1].word), "0x2C7A");
    EXPECT_EQ(hex(got[2].word), "0x273B");  // the semicolon key
    EXPECT_EQ(hex(got[3].word), "0x0C2D");  // the minus key
}

TEST_F(KeyWords, ClosingTheWindowAsksToLeaveAsAltX) {
    x_session().request_close(window_);
    std::vector<ReadKey> got = read_keys(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(hex(got[0].word), "0x2D00");
}

}  // namespace
