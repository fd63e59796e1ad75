#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/pc_keyboard.h"

// The BIOS tells the keypad from the main row and honours Num Lock, Shift and Caps Lock.
TEST(PcKeyboard, KeypadLocksAndDroppedKeys) {
    constexpr uint8_t NUM = SHIFT_FLAG_NUM_LOCK, SH = SHIFT_FLAG_LEFT_SHIFT, CAPS = SHIFT_FLAG_CAPS_LOCK;
    struct Case {
        PcKey key;
        uint8_t flags;
        bool reported;
        uint16_t word;
    } cases[] = {
        {{0x4F, false}, NUM, true, 0x4F31},       // keypad 1, Num Lock on
        {{0x4F, false}, 0, true, 0x4F00},         // keypad End
        {{0x4F, false}, NUM | SH, true, 0x4F00},  // Shift cancels Num Lock
        {{0x4F, true}, NUM, true, 0x4F00},        // grey End ignores Num Lock
        {{0x02, false}, NUM, true, 0x0231},       // main-row 1
        {{0x1E, false}, CAPS, true, 0x1E41},      // Caps Lock a
        {{0x1E, false}, CAPS | SH, true, 0x1E61}, // Caps Lock with Shift
        {{0x02, false}, CAPS, true, 0x0231},      // Caps Lock leaves digits alone
        {{0x57, false}, 0, false, 0},             // F11: not reported by the BIOS service
        {{0x2A, false}, 0, false, 0},             // a modifier alone
        {{0x35, true}, NUM, true, 0xE02F},        // keypad /
        {{0x53, false}, NUM, true, 0x532E},       // keypad . with Num Lock
        {{0x53, false}, 0, true, 0x5300},         // keypad Del
    };
    for (const Case& c : cases) {
        uint16_t word = 0;
        EXPECT_EQ(pc_key_word(c.key, c.flags, &word), c.reported) << std::hex << unsigned(c.key.scan);
        if (c.reported) {
            EXPECT_EQ(word, c.word) << std::hex << unsigned(c.key.scan);
        }
    }
    EXPECT_EQ(pc_alt_keypad_digit({0x4F, false}), 1);
    EXPECT_EQ(pc_alt_keypad_digit({0x4F, true}), -1);
    EXPECT_EQ(pc_alt_keypad_digit({0x02, false}), -1);
}

TEST(Bios, KeyBufferPeekLeavesTheKeyAndReadRemovesIt) {
    bios_reset();
    uint32_t ticks = 0;
    static uint32_t* now = &ticks;
    bios_set_tick_override([] { return *now; });
    uint16_t word = 0;
    EXPECT_FALSE(bios_key_peek(&word));
    bios_key_push(0x1579);
    bios_key_push(0x011B);
    EXPECT_TRUE(bios_key_peek(&word));
    EXPECT_EQ(word, 0x1579);
    EXPECT_TRUE(bios_key_peek(&word));
    EXPECT_EQ(word, 0x1579);
    EXPECT_EQ(bios_key_read(), 0x1579);
    EXPECT_EQ(bios_key_read(), 0x011B);
    EXPECT_FALSE(bios_key_peek(nullptr));
    bios_reset();
}
