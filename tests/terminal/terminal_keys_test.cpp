// What terminals send, decoded into the BIOS key words and flags a PC keyboard gives.
#include <gtest/gtest.h>

#include "driver/terminal_keys.h"
#include "platform/bios.h"

namespace {

constexpr uint8_t NUM = SHIFT_FLAG_NUM_LOCK, SH = SHIFT_FLAG_LEFT_SHIFT, CT = SHIFT_FLAG_CTRL,
                  AL = SHIFT_FLAG_ALT;

std::vector<TerminalKey> decode(const std::string& bytes) {
    TerminalKeyDecoder d;
    d.feed(bytes.data(), bytes.size());
    d.flush_pending_escape();
    return d.take_keys();
}

}  // namespace

TEST(TerminalKeys, SequencesGiveBiosKeyWords) {
    struct Case {
        const char* what;
        std::string bytes;
        uint16_t word;
        uint8_t flags;
    } cases[] = {
        {"y", "y", 0x1579, NUM},
        {"Y", "Y", 0x1559, NUM | SH},
        {"Ctrl-Y", "\x19", 0x1519, NUM | CT},
        {"Ctrl-C", "\x03", 0x2E03, NUM | CT},
        {"Enter", "\r", 0x1C0D, NUM},
        {"Tab", "\t", 0x0F09, NUM},
        {"Backspace", "\x7f", 0x0E08, NUM},
        {"Esc alone", "\x1b", 0x011B, NUM},
        {"Alt-X", "\x1bx", 0x2D00, NUM | AL},
        {"Shift-Alt-A", "\x1b" "A", 0x1E00, NUM | AL | SH},
        {"F1 (SS3)", "\x1bOP", 0x3B00, NUM},
        {"F2", "\x1bOQ", 0x3C00, NUM},
        {"F10", "\x1b[21~", 0x4400, NUM},
        {"Shift-F2", "\x1b[1;2Q", 0x5500, NUM | SH},
        {"Ctrl-F2", "\x1b[1;5Q", 0x5F00, NUM | CT},
        {"Alt-F3", "\x1b[1;3R", 0x6A00, NUM | AL},
        {"F5", "\x1b[15~", 0x3F00, NUM},
        {"Up", "\x1b[A", 0x4800, NUM},
        {"Ctrl-Right", "\x1b[1;5C", 0x7400, NUM | CT},
        {"Home", "\x1b[H", 0x4700, NUM},
        {"End (VT)", "\x1b[4~", 0x4F00, NUM},
        {"PgDn", "\x1b[6~", 0x5100, NUM},
        {"Ins", "\x1b[2~", 0x5200, NUM},
        {"Del", "\x1b[3~", 0x5300, NUM},
        {"keypad 1 (application mode)", "\x1bOq", 0x4F31, NUM},
        {"keypad / (application mode)", "\x1bOo", 0xE02F, NUM},
        {"main-row 1", "1", 0x0231, NUM},
        {"Ctrl-] stands for Shift-Space", "\x1d", 0x3920, NUM | SH},
        {"kitty Shift-Space", "\x1b[32;2u", 0x3920, NUM | SH},
        {"kitty Shift-Ctrl-A", "\x1b[97;6u", 0x1E01, NUM | SH | CT},
        {"kitty Shift-Alt-A", "\x1b[97;4u", 0x1E00, NUM | SH | AL},
        {"kitty Esc", "\x1b[27u", 0x011B, NUM},
        {"kitty Shift-Esc", "\x1b[27;2u", 0x011B, NUM | SH},
        {"kitty keypad 1", "\x1b[57400u", 0x4F31, NUM},
        {"modifyOtherKeys Shift-Ctrl-A", "\x1b[27;6;65~", 0x1E01, NUM | SH | CT},
        {"modifyOtherKeys Shift-Space", "\x1b[27;2;32~", 0x3920, NUM | SH},
    };
    for (const Case& c : cases) {
        std::vector<TerminalKey> keys = decode(c.bytes);
        ASSERT_EQ(keys.size(), 1u) << c.what;
        EXPECT_EQ(keys[0].word, c.word) << c.what;
        EXPECT_EQ(keys[0].flags, c.flags) << c.what;
    }
}

TEST(TerminalKeys, KeysThePcCannotReportAreDropped) {
    for (std::string bytes : {std::string("\x1b[23~"), std::string("\x1b[24~"), std::string("\xea\xb0\x80")})
        EXPECT_TRUE(decode(bytes).empty());
}

TEST(TerminalKeys, SequencesSplitAcrossReadsAndRepliesToQueries) {
    TerminalKeyDecoder d;
    d.feed("\x1b[1;", 4);
    EXPECT_TRUE(d.take_keys().empty());
    d.feed("5Cab", 4);
    std::vector<TerminalKey> keys = d.take_keys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].word, 0x7400);
    EXPECT_EQ(keys[2].word, 0x3062);
    std::string replies = "\x1b[?1u\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c";
    d.feed(replies.data(), replies.size());
    EXPECT_TRUE(d.take_keys().empty());
    EXPECT_TRUE(d.saw_kitty_keyboard_reply());
    EXPECT_TRUE(d.saw_kitty_graphics_ok());
    EXPECT_TRUE(d.saw_device_attributes());
    EXPECT_TRUE(d.saw_sixel());
}
