// Keyboard macros, typed through the headless keyboard with real key words and shift flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/headless/headless.h"
#include "keyboard/input_mode.h"
#include "keyboard/keys.h"
#include "keyboard/macros.h"
#include "platform/bios.h"
#include "support/machine.h"

namespace {

constexpr const char* START = "5000/50";
constexpr const char* STOP = "3000/80";

class Macros : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        start_test_screen();
    }
    void TearDown() override { reset_machine(); }

    // The key codes get_key hands out for a script, until it waits for a key past the end.
    std::vector<uint16_t> run(const std::string& script) {
        type_keys(script);
        std::vector<uint16_t> codes;
        try {
            for (;;) {
                get_key();
                codes.push_back(key_code);
            }
        } catch (const KeyScriptEnded&) {
        }
        return codes;
    }

    // The tones sounded since the last call.
    std::string tones() {
        const std::string& log = headless_tone_log();
        std::string fresh = log.substr(std::min(seen_, log.size()));
        seen_ = log.size();
        if (!fresh.empty() && fresh[0] == ' ') fresh.erase(0, 1);
        return fresh;
    }

    static std::vector<uint16_t> codes(const std::string& chars) {
        return std::vector<uint16_t>(chars.begin(), chars.end());
    }

    TempDir dir;
    size_t seen_ = 0;
};

TEST_F(Macros, RecordThreeKeysAndPlayThemBack) {
    type_keys("Shift-Ctrl-A 1 2 3 Shift-Ctrl-A Shift-Alt-A");
    get_key();
    EXPECT_EQ(tones(), START);
    EXPECT_EQ(macro_recording, 1);
    EXPECT_EQ(record_slot, 10);
    EXPECT_EQ(key_code, '1');
    get_key();
    get_key();
    EXPECT_EQ(key_code, '3');
    EXPECT_EQ(tones(), "");

    // The fourth read meets both hot keys: the recording stops, the playback starts.
    get_key();
    EXPECT_EQ(tones(), STOP);
    EXPECT_EQ(macro_recording, 0);
    const MacroSlot& a = macro_slots[10];
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.keys[1], 0x0231);
    EXPECT_EQ(a.keys[2], 0x0332);
    EXPECT_EQ(a.keys[3], 0x0433);
    EXPECT_EQ(key_code, 49);
    EXPECT_EQ(macro_playing, 1);
    // The script is used up: any look at the keyboard would end the test with KeyScriptEnded.
    EXPECT_EQ(key_available(), 1);
    get_key();
    EXPECT_EQ(key_code, 50);
    EXPECT_EQ(key_available(), 1);
    get_key();
    EXPECT_EQ(key_code, 51);
    EXPECT_EQ(raw_key, 0x0433);
    EXPECT_EQ(macro_playing, 0);
    EXPECT_EQ(tones(), "");

    EXPECT_THROW(get_key(), KeyScriptEnded);  // the fourth key comes from the keyboard again
    EXPECT_EQ(run("x"), codes("x"));
    EXPECT_EQ(a.count, 3);
}

TEST_F(Macros, LettersUseTheirSlotsInKeyboardOrder) {
    struct Case {
        const char* letter;
        uint16_t slot;
    };
    const Case cases[] = {{"q", 0}, {"p", 9}, {"t", 4}, {"a", 10}, {"l", 18}, {"z", 19}, {"m", 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        std::string hot = std::string("Shift-Ctrl-") + c.letter;
        type_keys(hot + " 7");
        get_key();
        EXPECT_EQ(record_slot, c.slot);
        EXPECT_EQ(run(hot), codes(""));
        EXPECT_EQ(macro_slots[c.slot].count, 1);
    }
    int filled = 0;
    for (const MacroSlot& s : macro_slots) filled += s.count;
    EXPECT_EQ(filled, 7);
    EXPECT_EQ(run("Shift-Alt-t Shift-Alt-m"), codes("77"));
}

TEST_F(Macros, HotKeyOfAnotherLetterSwitchesTheRecording) {
    EXPECT_EQ(run("Shift-Ctrl-A 1 2 Shift-Ctrl-S 3 Shift-Ctrl-S"), codes("123"));
    EXPECT_EQ(tones(), std::string(START) + " " + STOP + " " + START + " " + STOP);
    EXPECT_EQ(macro_slots[10].count, 2);
    EXPECT_EQ(macro_slots[10].keys[2], 0x0332);
    EXPECT_EQ(macro_slots[11].count, 1);
    EXPECT_EQ(macro_slots[11].keys[1], 0x0433);  // from position 1
    EXPECT_EQ(run("Shift-Alt-S Shift-Alt-A 4"), codes("3124"));

    // Cancelled right after a switch: the slot left behind keeps what it recorded, the new one
    // keeps its old keys.
    tones();
    EXPECT_EQ(run("Shift-Ctrl-Q 5 Shift-Ctrl-S Shift-Esc 6"), codes("56"));
    EXPECT_EQ(tones(), std::string(START) + " " + STOP + " " + START + " " + STOP);
    EXPECT_EQ(macro_recording, 0);
    EXPECT_EQ(macro_slots[0].count, 1);
    EXPECT_EQ(run("Shift-Alt-Q Shift-Alt-S"), codes("53"));
}

TEST_F(Macros, TheHundredTwentySeventhKeyEndsTheRecording) {
    const std::string chars = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string keys;
    for (int i = 0; i < 130; ++i) keys += chars[size_t(i) % chars.size()];
    type_keys("Shift-Ctrl-Z \"" + keys + "\"");
    for (int i = 0; i < 126; ++i) get_key();
    EXPECT_EQ(tones(), START);
    EXPECT_EQ(macro_recording, 1);
    get_key();
    EXPECT_EQ(tones(), STOP);
    EXPECT_EQ(macro_recording, 0);
    EXPECT_EQ(record_pos, 127);
    EXPECT_EQ(macro_slots[19].count, 127);
    EXPECT_EQ(run(""), codes(""));
    EXPECT_EQ(run("\"" + keys.substr(127) + "\""), codes(keys.substr(127)));  // not recorded

    std::vector<uint16_t> played = run("Shift-Alt-Z Enter");
    std::vector<uint16_t> expected = codes(keys.substr(0, 127));
    expected.push_back(13);
    EXPECT_EQ(played, expected);
    EXPECT_EQ(tones(), "");
}

TEST_F(Macros, ShiftEscCancelsOnlyARecordingWithoutKeys) {
    hangul_mode = 1;
    EXPECT_EQ(run("Shift-Ctrl-A 1 2 Shift-Ctrl-A"), codes("12"));
    hangul_mode = 0;
    tones();

    // Right after the start: cancelled, the slot keeps its keys, count and mode.
    EXPECT_EQ(run("Shift-Ctrl-A Shift-Esc"), codes(""));
    EXPECT_EQ(tones(), std::string(START) + " " + STOP);
    EXPECT_EQ(macro_recording, 0);
    EXPECT_EQ(macro_slots[10].count, 2);
    EXPECT_EQ(macro_slots[10].keys[1], 0x0231);
    EXPECT_EQ(macro_slots[10].mode, 1);
    type_keys("Shift-Alt-A");
    get_key();
    EXPECT_EQ(hangul_mode, 1);
    get_key();
    EXPECT_EQ(hangul_mode, 0);

    // With no recording, or after a recorded key, Shift+Esc is an ordinary Esc.
    EXPECT_EQ(run("Shift-Esc"), codes("\x1b"));
    EXPECT_EQ(run("Shift-Ctrl-B 1 Shift-Esc Shift-Ctrl-B"), codes("1\x1b"));
    EXPECT_EQ(tones(), std::string(START) + " " + STOP);
    EXPECT_EQ(macro_slots[23].count, 2);
    EXPECT_EQ(macro_slots[23].keys[2], 0x011B);
    EXPECT_EQ(macro_slots[23].shifts[2], SHIFT_FLAG_LEFT_SHIFT);
}

TEST_F(Macros, EmptySlotSwallowsItsHotKeySilently) {
    EXPECT_EQ(run("Shift-Alt-B y"), codes("y"));
    EXPECT_EQ(tones(), "");
    EXPECT_EQ(macro_playing, 0);

    // A recording ended before its first key clears a slot.
    EXPECT_EQ(run("Shift-Ctrl-B 5 Shift-Ctrl-B Shift-Ctrl-B Shift-Ctrl-B Shift-Alt-B y"), codes("5y"));
    EXPECT_EQ(macro_slots[23].count, 0);
}

TEST_F(Macros, ModifiedKeysThatAreNoHotKeysStayOrdinary) {
    // Ctrl or Alt without Shift, and Shift+Ctrl/Alt with a key that is no letter.
    std::vector<uint16_t> want = {1, 1030, 10, 1106, 'A'};
    EXPECT_EQ(run("Ctrl-A Alt-A Shift-Ctrl-Enter Shift-Alt-F3 Shift-A"), want);
    EXPECT_EQ(tones(), "");
    EXPECT_EQ(macro_recording, 0);
}

TEST_F(Macros, HotKeyAlreadyWaitingInTheBufferIsRecognised) {
    bios_set_input_source(nullptr);
    static uint32_t ticks = 0;
    bios_set_tick_override([] { return ++ticks; });
    bios_set_shift_flags(SHIFT_FLAG_NUM_LOCK | SHIFT_FLAG_RIGHT_SHIFT | SHIFT_FLAG_CTRL);
    bios_key_push(0x1E01);
    EXPECT_EQ(key_available(), 0);
    EXPECT_EQ(macro_recording, 1);
    EXPECT_EQ(record_slot, 10);
    EXPECT_FALSE(bios_key_peek(nullptr));

    // Shift let go before the look: an ordinary Ctrl-A, recorded.
    bios_key_push(0x1E01);
    bios_set_shift_flags(SHIFT_FLAG_NUM_LOCK | SHIFT_FLAG_CTRL);
    EXPECT_EQ(key_available(), 1);
    get_key();
    EXPECT_EQ(key_code, 1);
    EXPECT_EQ(record_pos, 1);
}

TEST_F(Macros, HangulModeOfTheRecordingRulesThePlayback) {
    hangul_mode = 1;
    EXPECT_EQ(run("Shift-Ctrl-H 1 2 3 Shift-Ctrl-H"), codes("123"));
    hangul_mode = 0;
    type_keys("Shift-Alt-H");
    get_key();
    EXPECT_EQ(hangul_mode, 1);
    hangul_mode = 0;  // changed during the playback (as Shift-Space in an editor does)
    get_key();
    EXPECT_EQ(hangul_mode, 0);
    hangul_mode = 1;
    get_key();
    EXPECT_EQ(macro_playing, 0);
    EXPECT_EQ(hangul_mode, 0);  // the mode from before the playback
}

TEST_F(Macros, RecordedShiftStateIsReportedDuringPlayback) {
    EXPECT_EQ(run("Shift-Ctrl-D Shift-Space Ctrl-A a Shift-Space Shift-Ctrl-D"), std::vector<uint16_t>({32, 1, 'a', 32}));
    const MacroSlot& d = macro_slots[12];  // D
    EXPECT_EQ(d.count, 4);
    EXPECT_EQ(d.shifts[1], SHIFT_FLAG_LEFT_SHIFT);
    EXPECT_EQ(d.shifts[2], 0);  // Ctrl is not kept
    EXPECT_EQ(d.shifts[3], 0);

    type_keys("Shift-Alt-D");
    get_key();
    bios_set_shift_flags(SHIFT_FLAG_NUM_LOCK);  // no Shift held any more
    EXPECT_EQ(key_char, 32);
    EXPECT_EQ(shift_pressed(), 1);
    get_key();
    EXPECT_EQ(shift_pressed(), 0);
    bios_set_shift_flags(SHIFT_FLAG_NUM_LOCK | SHIFT_FLAG_LEFT_SHIFT);  // Shift held again
    get_key();
    EXPECT_EQ(shift_pressed(), 0);
    // The last key, too, reports what was recorded with it.
    bios_set_shift_flags(SHIFT_FLAG_NUM_LOCK);
    get_key();
    EXPECT_EQ(macro_playing, 0);
    EXPECT_EQ(key_char, 32);
    EXPECT_EQ(shift_pressed(), 1);
    // A key from the keyboard reads the live flags again.
    EXPECT_EQ(run("Space"), codes(" "));
    EXPECT_EQ(shift_pressed(), 0);
}

TEST_F(Macros, RecordingTakesInTheKeysOfAPlayingMacro) {
    EXPECT_EQ(run("Shift-Ctrl-A 1 Shift-A Shift-Ctrl-A"), codes("1A"));
    // While A plays the Shift of its hot key is still held; the recording keeps the replayed state.
    EXPECT_EQ(run("Shift-Ctrl-B Shift-Alt-A x Shift-Ctrl-B"), codes("1Ax"));
    const MacroSlot& b = macro_slots[23];  // B
    ASSERT_EQ(b.count, 3);
    EXPECT_EQ(b.keys[1], 0x0231);
    EXPECT_EQ(b.keys[2], 0x1E41);
    EXPECT_EQ(b.keys[3], 0x2D78);
    EXPECT_EQ(b.shifts[1], 0);
    EXPECT_EQ(b.shifts[2], SHIFT_FLAG_LEFT_SHIFT);
    EXPECT_EQ(b.shifts[3], 0);
    EXPECT_EQ(run("Shift-Alt-B"), codes("1Ax"));
}

TEST_F(Macros, ShiftOfReplayedKeysThenOfTheKeyboard) {
    EXPECT_EQ(run("Shift-Ctrl-E Shift-Space 1 Shift-Ctrl-E"), codes(" 1"));
    type_keys("Shift-Alt-E K");
    get_key();
    EXPECT_EQ(key_code, ' ');
    EXPECT_EQ(shift_pressed(), 1);  // position 1 of the macro was recorded with Shift
    get_key();
    EXPECT_EQ(key_code, '1');
    EXPECT_EQ(shift_pressed(), 0);
    // After the playback a key from the keyboard reads the live flags, not those of the last key.
    get_key();
    EXPECT_EQ(key_code, 'K');
    EXPECT_EQ(shift_pressed(), 1);
}

}  // namespace
