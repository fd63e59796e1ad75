// Key words from a US keyboard become KeyCodes and command keys.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "driver/headless/headless.h"
#include "keyboard/keys.h"
#include "keyboard/tones.h"
#include "platform/bios.h"
#include "support/machine.h"

namespace {

// Every test starts from a reset machine and resets it again afterwards, because the keyboard
// buffer, shift flags, tick override and key variables are globals that would otherwise leak into
// the next test.
class Keys : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        start_test_screen();
    }
    void TearDown() override { reset_machine(); }
    TempDir dir;
};

// One typed token and what get_key must leave behind. An ordinary key has code equal to character;
// an extended key has code 1000 plus character, so F2 with 60 gives 1060. The command column is
// the expected result of classify_command_key.
struct KeyCase {
    const char* token;
    uint16_t code, character, extended, command;
};

// Typed through the headless keyboard, which reports what the PC BIOS reports for each key.
constexpr KeyCase KEY_CASES[] = {
    {"y", 121, 121, 0, 0},          {"Y", 89, 89, 0, 0},
    {"Ctrl-Y", 25, 25, 0, 0},       {"Space", 32, 32, 0, 0},
    {"Enter", 13, 13, 0, 0},        {"Esc", 27, 27, 0, 0},
    {"Backspace", 8, 8, 0, 0},      {"Tab", 9, 9, 0, 0},
    {"F2", 1060, 60, 1, 1},         {"Alt-X", 1045, 45, 1, 1},
    {"Alt-Q", 1016, 16, 1, 0},      {"F1", 1059, 59, 1, 0},
    {"F4", 1062, 62, 1, 0},         {"Shift-F2", 1085, 85, 1, 0},
    {"Ctrl-F2", 1095, 95, 1, 0},    {"Alt-F3", 1106, 106, 1, 1},
    {"Alt-KP233", 233, 233, 0, 0},  {"F10", 1068, 68, 1, 1},
    {"Alt-W", 1017, 17, 1, 1},      {"Alt-B", 1048, 48, 1, 1},
    {"Alt-F9", 1112, 112, 1, 1},    {"Alt-F10", 1113, 113, 1, 0},
};

TEST_F(Keys, KeyWordsGiveKeyCodesAndCommandKeys) {
    std::string script;
    // All tokens go into one script, so the keys must be read back in table order.
    for (const KeyCase& c : KEY_CASES) script += std::string(c.token) + " ";
    type_keys(script);
    for (const KeyCase& c : KEY_CASES) {
        SCOPED_TRACE(c.token);
        get_key();
        EXPECT_EQ(key_code, c.code);
        EXPECT_EQ(key_char, c.character);
        EXPECT_EQ(key_extended, c.extended);
        // The low byte of the raw word decides the kind of key: zero means extended, anything else
        // is the character itself, even 233 typed on the keypad with Alt.
        EXPECT_EQ(uint16_t(raw_key & 0xFF), c.extended ? 0 : c.code);
        EXPECT_EQ(classify_command_key(), c.command);
        // Asked again: the same answer, and key_code untouched.
        EXPECT_EQ(classify_command_key(), c.command);
        EXPECT_EQ(command_key, c.command);
        EXPECT_EQ(key_code, c.code);
    }
}

// The twenty command keys as typed, and no other key word of all 65,536 is one.
TEST_F(Keys, ExactlyTheTwentyCommandKeys) {
    const char* tokens = "Alt-W Alt-E Alt-Y Alt-I Alt-O Alt-P Alt-F Alt-H Alt-X Alt-C Alt-B F2 F3 F5 F10 "
                         "Alt-F3 Alt-F6 Alt-F7 Alt-F8 Alt-F9";
    const std::set<uint16_t> codes = {1017, 1018, 1021, 1023, 1024, 1025, 1033, 1035, 1045, 1046,
                                      1048, 1060, 1061, 1063, 1068, 1106, 1109, 1110, 1111, 1112};
    type_keys(tokens);
    std::set<uint16_t> typed;
    // Reads one key per expected code, so the token list and the set must stay the same length.
    for (size_t n = 0; n < codes.size(); ++n) {
        get_key();
        EXPECT_EQ(classify_command_key(), 1) << key_code;
        typed.insert(key_code);
    }
    EXPECT_EQ(typed, codes);
    std::set<uint16_t> found;
    // With no Shift held, none of the pushed words can act as a macro hot key, which get_key would
    // swallow instead of returning.
    bios_set_shift_flags(0);
    // The counter is wider than 16 bits because a uint16_t would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (uint32_t word = 0; word <= 0xFFFF; ++word) {
        bios_key_push(uint16_t(word));
        get_key();
        if (classify_command_key() == 1) found.insert(key_code);
    }
    EXPECT_EQ(found, codes);
}

// A zero word is still a key: its low byte is 0, so it counts as extended, and its high byte adds
// 0 to 1000.
TEST_F(Keys, KeyWordZeroIsExtendedWithCode1000) {
    bios_key_push(0x0000);
    get_key();
    EXPECT_EQ(raw_key, 0);
    EXPECT_EQ(key_code, 1000);
    EXPECT_EQ(key_char, 0);
    EXPECT_EQ(key_extended, 1);
    EXPECT_EQ(classify_command_key(), 0);
}

TEST_F(Keys, CursorKeysAndTheKeypadKeepTheirCodes) {
    type_keys("Up Down Left Right Home End PgUp PgDn Ins Del KP1");
    for (uint16_t code : {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_HOME, KEY_END, KEY_PGUP, KEY_PGDN,
                          KEY_INS, KEY_DEL}) {
        get_key();
        EXPECT_EQ(key_code, code);
    }
    get_key();  // keypad 1 with Num Lock: the digit, with the keypad's scan code
    EXPECT_EQ(key_code, '1');
    EXPECT_EQ(raw_key, 0x4F31);
}

TEST_F(Keys, KeyAvailableLeavesTheKeyForGetKey) {
    // Without a key source an empty buffer only waits for the next tick.
    bios_set_input_source(nullptr);
    // The count moves on at every read, so the wait for the next tick ends; being static, it is
    // usable in a lambda without captures.
    static uint32_t ticks = 0;
    bios_set_tick_override([] { return ++ticks; });
    EXPECT_EQ(key_available(), 0);
    EXPECT_EQ(key_available(), 0);

    bios_key_push(0x1579);  // y
    // The low byte is 0 and the high byte 0x3C is 60, giving 1060.
    bios_key_push(0x3C00);  // F2
    EXPECT_EQ(key_available(), 1);
    EXPECT_EQ(key_available(), 1);
    get_key();
    EXPECT_EQ(key_code, 'y');
    // Taking the first key leaves the second one waiting.
    EXPECT_EQ(key_available(), 1);
    get_key();
    EXPECT_EQ(key_code, KEY_F2);
    EXPECT_EQ(key_available(), 0);
}

TEST_F(Keys, KeyAvailableSeesTheScriptKeyThatGetKeyReturns) {
    type_keys("Ctrl-A Alt-A Shift-A");
    for (uint16_t code : {uint16_t(1), uint16_t(1030), uint16_t('A')}) {
        EXPECT_EQ(key_available(), 1);
        EXPECT_EQ(key_available(), 1);
        get_key();
        EXPECT_EQ(key_code, code);
    }
    // A single modifier makes no macro hot key, so no recording started and no tone sounded.
    EXPECT_EQ(headless_tone_log(), "");
}

TEST_F(Keys, ShiftPressedReadsTheFlagsAtTheMomentOfTheCall) {
    type_keys("Shift-Space Space Hangul");
    get_key();
    EXPECT_EQ(key_char, 32);
    EXPECT_EQ(shift_pressed(), 1);
    get_key();
    EXPECT_EQ(shift_pressed(), 0);
    get_key();  // the Korean keyboard's Hangul key
    EXPECT_EQ(key_char, 32);
    EXPECT_EQ(shift_pressed(), 1);
    // Shift let go before the test: not held.
    bios_set_shift_flags(SHIFT_FLAG_NUM_LOCK);
    EXPECT_EQ(shift_pressed(), 0);
    bios_set_shift_flags(SHIFT_FLAG_RIGHT_SHIFT);
    EXPECT_EQ(shift_pressed(), 1);
    // Ctrl, Alt and Caps Lock together still do not count as Shift.
    bios_set_shift_flags(SHIFT_FLAG_CTRL | SHIFT_FLAG_ALT | SHIFT_FLAG_CAPS_LOCK);
    EXPECT_EQ(shift_pressed(), 0);
}

TEST_F(Keys, TonesSoundTheirFrequencyAndLength) {
    beep();
    start_tone();
    stop_tone();
    // The log lists tones in call order as frequency/length; beep and start_tone sound alike, only
    // stop_tone differs.
    EXPECT_EQ(headless_tone_log(), "5000/50 5000/50 3000/80");
}

}  // namespace
