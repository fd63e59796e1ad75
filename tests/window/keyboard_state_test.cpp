// The keyboard interrupt's bookkeeping without a display: which Shift bit, Alt with keypad
// digits, the Insert bit, and what a lost focus lets go of.
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include "driver/window/window_keys.h"
#include "platform/bios.h"

namespace {

struct Step {
    int scancode;
    bool down;
};

// Runs the events and returns the words they typed.
std::vector<uint16_t> run(WindowKeyboard& k, const std::vector<Step>& steps, HostLocks locks = {}) {
    std::vector<uint16_t> words;
    for (const Step& s : steps) {
        // The two false arguments are repeat and Hangul, so a test of either has to call key_event
        // itself. The lock state goes in with each event, all off unless the caller passes
        // another.
        k.key_event(s.scancode, s.down, false, false, locks);
        // Emptied after each event, the buffer leaves nothing for the next run on the same
        // keyboard.
        uint16_t w;
        while (bios_key_peek(&w)) words.push_back(bios_key_read());
    }
    return words;
}

class KeyboardState : public ::testing::Test {
protected:
    void SetUp() override {
        // The BIOS flags and key buffer are shared by the whole process, while k is new for each
        // test, so both ends of a test reset them.
        bios_reset();
        bios_set_tick_override([]() -> uint32_t { return 0; });  // an empty buffer is not waited on
    }
    void TearDown() override { bios_reset(); }
    WindowKeyboard k;
};

TEST_F(KeyboardState, ShiftBitsTellLeftFromRight) {
    run(k, {{SDL_SCANCODE_RSHIFT, true}});
    EXPECT_EQ(bios_shift_flags() & 0x0F, SHIFT_FLAG_RIGHT_SHIFT);
    // Right Shift is still down from the run before, so these three fill all four modifier bits,
    // 0x0F.
    run(k, {{SDL_SCANCODE_LSHIFT, true}, {SDL_SCANCODE_RCTRL, true}, {SDL_SCANCODE_RALT, true}});
    EXPECT_EQ(bios_shift_flags() & 0x0F, 0x0F);
    run(k, {{SDL_SCANCODE_RSHIFT, false}, {SDL_SCANCODE_LSHIFT, false}, {SDL_SCANCODE_RCTRL, false},
            {SDL_SCANCODE_RALT, false}});
    EXPECT_EQ(bios_shift_flags() & 0x0F, 0);
}

TEST_F(KeyboardState, AltWithKeypadDigits) {
    struct Case {
        std::vector<int> digits;
        std::vector<uint16_t> words;
    } cases[] = {
        {{SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_5}, {0x0041}},
        {{SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_3}, {0x00E9}},
        {{SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_0}, {0x002C}},  // counted modulo 256
        {{SDL_SCANCODE_KP_0}, {}},                                               // code 0 types nothing
        {{}, {}},                                                                // Alt alone neither
    };
    // All cases share one keyboard, so each Alt press must start a new code: 44 left from 300 -
    // 256 would make the lone 0 into 440, or 184 modulo 256, and type a word.
    for (const Case& c : cases) {
        std::vector<Step> steps = {{SDL_SCANCODE_LALT, true}};
        for (int d : c.digits) steps.push_back({d, true}), steps.push_back({d, false});
        steps.push_back({SDL_SCANCODE_LALT, false});
        EXPECT_EQ(run(k, steps), c.words) << c.digits.size() << " digits";
    }
    // Main-row digits with Alt are Alt-digit keys of their own.
    EXPECT_EQ(run(k, {{SDL_SCANCODE_LALT, true}, {SDL_SCANCODE_1, true}, {SDL_SCANCODE_LALT, false}}),
              std::vector<uint16_t>{0x7800});
}

TEST_F(KeyboardState, InsertBitFlipsOnIns) {
    // The press flips the bit and the release leaves it alone; the word Ins types is dropped here.
    run(k, {{SDL_SCANCODE_INSERT, true}, {SDL_SCANCODE_INSERT, false}});
    EXPECT_TRUE(bios_shift_flags() & SHIFT_FLAG_INSERT);
    run(k, {{SDL_SCANCODE_INSERT, true}});
    EXPECT_FALSE(bios_shift_flags() & SHIFT_FLAG_INSERT);
    // Keypad 0 typing its digit under Num Lock is no Ins.
    HostLocks num{true, false, false};
    EXPECT_EQ(run(k, {{SDL_SCANCODE_KP_0, true}}, num), std::vector<uint16_t>{0x5230});
    EXPECT_FALSE(bios_shift_flags() & SHIFT_FLAG_INSERT);
}

TEST_F(KeyboardState, LostFocusReleasesModifiers) {
    // Focus goes while an Alt code, 7, is still being typed.
    run(k, {{SDL_SCANCODE_LCTRL, true}, {SDL_SCANCODE_LALT, true}, {SDL_SCANCODE_KP_7, true}});
    k.release_all();
    EXPECT_EQ(bios_shift_flags() & 0x0F, 0);
    // Ctrl still held would give 0x1E01. A word typed by release_all itself would also show here,
    // ahead of this one.
    EXPECT_EQ(run(k, {{SDL_SCANCODE_A, true}}), std::vector<uint16_t>{0x1E61});
}

TEST_F(KeyboardState, LocksComeFromTheHost) {
    k.set_locks(HostLocks{true, true, true});
    // The whole byte is compared, so no modifier or Insert bit may be set either.
    EXPECT_EQ(bios_shift_flags(), SHIFT_FLAG_NUM_LOCK | SHIFT_FLAG_CAPS_LOCK | SHIFT_FLAG_SCROLL_LOCK);
    k.set_locks(HostLocks{});
    EXPECT_EQ(bios_shift_flags(), 0);
}

TEST_F(KeyboardState, HangulKeyHoldsShiftUntilRead) {
    // Scancode 0 names no key; the Hangul argument alone decides.
    k.key_event(0, true, false, true, {});
    uint16_t w = 0;
    ASSERT_TRUE(bios_key_peek(&w));
    EXPECT_EQ(w, 0x3920);
    EXPECT_TRUE(bios_shift_flags() & SHIFT_FLAG_LEFT_SHIFT);
    bios_key_read();
    // Shift outlasts the read so that a program checking the flags along with the word sees
    // Shift-Space; word_read then lets it go.
    k.word_read();
    EXPECT_FALSE(bios_shift_flags() & SHIFT_FLAG_LEFT_SHIFT);
}

}  // namespace
