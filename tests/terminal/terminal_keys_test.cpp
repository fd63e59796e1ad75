// What terminals send, decoded into the BIOS key words and flags a PC keyboard gives.
#include <gtest/gtest.h>

#include "driver/terminal/terminal_keys.h"
#include "platform/bios.h"

namespace {

// Feeds raw terminal bytes to a TerminalKeyDecoder and compares the key words, flags and stored
// answers that come out with expected values. The table tests go through decode(), which gives a
// case its own decoder and ends the input after it. Tests of split reads and of query answers hold
// a decoder themselves, since they feed it in pieces or ask it for answers afterwards. The order
// is feed, then flush_pending_escape once no more bytes will follow, then take_keys. Keys and
// answers share one byte stream, so the tests also check that an answer does not turn up as a key.
constexpr uint8_t NUM = SHIFT_FLAG_NUM_LOCK, SH = SHIFT_FLAG_LEFT_SHIFT, CT = SHIFT_FLAG_CTRL,
                  AL = SHIFT_FLAG_ALT;

// A fresh decoder per call keeps a half-read sequence or a stored answer from leaking into the
// next case.
std::vector<TerminalKey> decode(const std::string& bytes) {
    TerminalKeyDecoder d;
    d.feed(bytes.data(), bytes.size());
    // A trailing ESC may be a key or the start of a sequence, and only the end of the input
    // settles it. Flushing before the feed, or not at all, would leave the lone ESC of "Esc alone"
    // undecided.
    d.flush_pending_escape();
    return d.take_keys();
}

}  // namespace

TEST(TerminalKeys, SequencesGiveBiosKeyWords) {
    struct Case {
        const char* what;
        // Where the character after \x1b is a hex digit the literal is cut in two, as in
        // Shift-Alt-A; otherwise the escape would take in the A as well.
        std::string bytes;
        // Scan code in the high byte, character in the low one: y is 0x15 and 0x79, so 0x1579, and
        // Ctrl-Y keeps the scan code with character 0x19. Alt and function keys have a zero low
        // byte. The keypad's 1 differs from the main row's only by scan code, 0x4F31 against
        // 0x0231.
        uint16_t word;
        // Plain bytes carry no lock state, yet Num Lock is expected on in this whole table.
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
        // Stops the test on a wrong count, because keys[0] below would not exist for an empty
        // result. The label tells which row failed.
        ASSERT_EQ(keys.size(), 1u) << c.what;
        EXPECT_EQ(keys[0].word, c.word) << c.what;
        EXPECT_EQ(keys[0].flags, c.flags) << c.what;
    }
}

// Keys typed ahead arrive in one read: an Esc before Alt-X, another Esc or a cursor key is a
// key of its own, not Alt with the ESC that begins the next one.
TEST(TerminalKeys, AnEscTypedAheadOfAnotherKeyStaysAKeyOfItsOwn) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<uint16_t> words;
    } cases[] = {
        {"Esc, Alt-X", "\x1b\x1bx", {0x011B, 0x2D00}},
        {"Esc, Esc", "\x1b\x1b", {0x011B, 0x011B}},
        {"Esc, Esc, Esc", "\x1b\x1b\x1b", {0x011B, 0x011B, 0x011B}},
        {"Esc, Up", "\x1b\x1b[A", {0x011B, 0x4800}},
        {"Esc, F1", "\x1b\x1bOP", {0x011B, 0x3B00}},
        {"Esc, F2", "\x1b\x1bOQ", {0x011B, 0x3C00}},
        {"Esc, Esc, Alt-Y", "\x1b\x1b\x1by", {0x011B, 0x011B, 0x1500}},
        {"Alt-X, Esc", "\x1bx\x1b", {0x2D00, 0x011B}},
    };
    for (const Case& c : cases) {
        std::vector<TerminalKey> keys = decode(c.bytes);
        std::vector<uint16_t> words;
        for (const TerminalKey& k : keys) words.push_back(k.word);
        // Comparing whole lists checks count and order together. In "Esc, Esc, Alt-Y" the first
        // two ESC bytes give 0x011B each, and only the third joins the y to make 0x1500.
        EXPECT_EQ(words, c.words) << c.what;
    }
}

TEST(TerminalKeys, KeysThePcCannotReportAreDropped) {
    // The first two are F11 and F12 as xterm sends them; the last is one Hangul syllable in UTF-8,
    // whose three bytes must not be taken for three keys.
    for (std::string bytes : {std::string("\x1b[23~"), std::string("\x1b[24~"), std::string("\xea\xb0\x80")})
        EXPECT_TRUE(decode(bytes).empty());
}

TEST(TerminalKeys, SequencesSplitAcrossReadsAndRepliesToQueries) {
    TerminalKeyDecoder d;
    // The read ends inside the parameters, so no key may come yet. There is no flush here, as more
    // bytes follow.
    d.feed("\x1b[1;", 4);
    EXPECT_TRUE(d.take_keys().empty());
    // The 5C completes Ctrl-Right, 0x7400, and the a and b behind it are keys of their own, which
    // makes three.
    d.feed("5Cab", 4);
    std::vector<TerminalKey> keys = d.take_keys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].word, 0x7400);
    EXPECT_EQ(keys[2].word, 0x3062);
    // Three answers back to back: the kitty keyboard flags, a kitty graphics OK, and the device
    // attributes, where the 4 in the list announces sixel.
    std::string replies = "\x1b[?1u\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c";
    d.feed(replies.data(), replies.size());
    // Also shows that take_keys empties the queue: the three keys taken above do not come again.
    EXPECT_TRUE(d.take_keys().empty());
    EXPECT_TRUE(d.saw_kitty_keyboard_reply());
    EXPECT_TRUE(d.saw_kitty_graphics_ok());
    EXPECT_TRUE(d.saw_device_attributes());
    EXPECT_TRUE(d.saw_sixel());
}

// The kitty keyboard protocol with flags 1 + 8 (every key as an escape code, lock state
// included), and xterm's modifyOtherKeys: the keys a PC keyboard has come out as it gives them.
TEST(TerminalKeys, KittyFlagsOnePlusEightAndModifyOtherKeys) {
    constexpr uint8_t CAPS = SHIFT_FLAG_CAPS_LOCK;
    struct Case {
        const char* what;
        std::string bytes;
        uint16_t word;
        // The kitty modifier number is 1 plus a bit sum: 129 is 1 + 128 for Num Lock, 65 is 1 + 64
        // for Caps Lock. A letter without the Num Lock bit still expects NUM, but the keypad's End
        // and Left codes expect it off.
        uint8_t flags;
    } cases[] = {
        {"kitty keypad 1, Num Lock on", "\x1b[57400;129u", 0x4F31, NUM},
        {"kitty keypad End, Num Lock off", "\x1b[57424u", 0x4F00, 0},
        {"kitty keypad Left, Num Lock off", "\x1b[57417u", 0x4B00, 0},
        {"kitty keypad +", "\x1b[57413;129u", 0x4E2B, NUM},
        {"kitty keypad Enter", "\x1b[57414;129u", 0xE00D, NUM},
        {"kitty a", "\x1b[97u", 0x1E61, NUM},
        {"kitty Shift-a", "\x1b[97;2u", 0x1E41, NUM | SH},
        {"kitty a with Caps Lock", "\x1b[97;65u", 0x1E41, NUM | CAPS},
        {"kitty Shift-1", "\x1b[49;2u", 0x0221, NUM | SH},
        {"kitty Enter", "\x1b[13u", 0x1C0D, NUM},
        {"kitty Backspace", "\x1b[127u", 0x0E08, NUM},
        {"kitty Ctrl-] is the Hangul key", "\x1b[93;5u", 0x3920, NUM | SH},
        {"modifyOtherKeys Ctrl-] is the Hangul key", "\x1b[27;5;93~", 0x3920, NUM | SH},
        {"kitty Ctrl-L", "\x1b[108;5u", 0x260C, NUM | CT},
        {"Ctrl-L", "\x0c", 0x260C, NUM | CT},
        {"mlterm Shift-Space", "\x1b[32;2u", 0x3920, NUM | SH},
        {"Alt-Shift-P, not a device control string", "\x1bP", 0x1900, NUM | AL | SH},
    };
    for (const Case& c : cases) {
        std::vector<TerminalKey> keys = decode(c.bytes);
        ASSERT_EQ(keys.size(), 1u) << c.what;
        EXPECT_EQ(keys[0].word, c.word) << c.what;
        EXPECT_EQ(keys[0].flags, c.flags) << c.what;
    }
    // Modifier and lock keys alone give no key word.
    for (std::string bytes : {std::string("\x1b[57441;2u"), std::string("\x1b[57358;65u"), std::string("\x1b[57360u")})
        EXPECT_TRUE(decode(bytes).empty()) << bytes.substr(1);
}

// The answers to the back end's start-up queries are taken out of the stream, wherever they
// fall between keys; a cursor report on row 1 would be Shift-F3 and friends, which stay keys.
TEST(TerminalKeys, AnswersToTheQueriesAreKeptAndNotTyped) {
    TerminalKeyDecoder d;
    // Sizes come height first, so 4;408;640 is an area 640 wide and 408 high, and 6;17;8 a cell 8
    // wide and 17 high. The report 2;3R is a cursor position, while 1;3R at the end is Alt-F3.
    std::string in = "a\x1b[2;3R" "b\x1b[4;408;640t\x1b[6;17;8t\x1b[?1035;1$y\x1b[?80;2$y\x1bP>|XTerm(379)\x1b\\c\x1b[1;3R";
    d.feed(in.data(), in.size());
    d.flush_pending_escape();
    std::vector<TerminalKey> keys = d.take_keys();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].word, 0x1E61);
    EXPECT_EQ(keys[1].word, 0x3062);
    EXPECT_EQ(keys[2].word, 0x2E63);
    EXPECT_EQ(keys[3].word, 0x6A00) << "Alt-F3";
    EXPECT_EQ(d.cursor_row(), 2);
    EXPECT_EQ(d.cursor_col(), 3);
    EXPECT_EQ(d.area_width(), 640);
    EXPECT_EQ(d.area_height(), 408);
    EXPECT_EQ(d.cell_width(), 8);
    EXPECT_EQ(d.cell_height(), 17);
    EXPECT_EQ(d.mode_state(1035), 1);
    EXPECT_EQ(d.mode_state(80), 2);
    // Mode 25 was not answered for, and -1 keeps that apart from the states reported.
    EXPECT_EQ(d.mode_state(25), -1);
    EXPECT_EQ(d.terminal_name(), "XTerm(379)");
    EXPECT_GE(d.replies(), 6u);
    // Split anywhere, the same.
    TerminalKeyDecoder split;
    // One byte per read puts a break at every possible place. The flush waits until after the
    // loop, since flushing between bytes would cut sequences apart at their ESC.
    for (char c : in) split.feed(&c, 1);
    split.flush_pending_escape();
    EXPECT_EQ(split.take_keys().size(), 4u);
    EXPECT_EQ(split.terminal_name(), "XTerm(379)");
    EXPECT_EQ(split.cell_height(), 17);
}

// Numbers in sequences from the terminal are outside input: however long, they are read with a
// bound (no overflow), and a sequence holding one too large to mean anything types nothing and
// sets no reported size or position. Leading zeros are still the number they spell.
TEST(TerminalKeys, NumbersTooLargeToMeanAnythingAreReadWithABound) {
    // 32 digits, more than a 64-bit integer can hold.
    const std::string huge = "99999999999999999999999999999999";
    struct Case {
        const char* what;
        std::string bytes;
        // An empty list means the sequence must type nothing. The last row checks that only the
        // bad sequence is lost: x and y around it still give 0x2D78 and 0x1579.
        std::vector<uint16_t> words;
    } cases[] = {
        {"kitty key of 2^32 + 97 (atoi's wrap-around typed 'a')", "\x1b[4294967393u", {}},
        {"kitty key past the last code point", "\x1b[1114112u", {}},
        {"kitty key of many digits", "\x1b[" + huge + "u", {}},
        {"a modifier of many digits", "\x1b[97;" + huge + "u", {}},
        {"modifyOtherKeys code of many digits", "\x1b[27;2;" + huge + "~", {}},
        {"a VT key number of many digits", "\x1b[" + huge + "~", {}},
        {"leading zeros are still 'a'", "\x1b[00000000000000000000000000097u", {0x1E61}},
        {"the last code point is read (no key has it)", "\x1b[1114111u", {}},
        {"the keys around a bad sequence still come", "x\x1b[" + huge + ";5Cy", {0x2D78, 0x1579}},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> words;
        for (const TerminalKey& k : decode(c.bytes)) words.push_back(k.word);
        EXPECT_EQ(words, c.words) << c.what;
    }

    TerminalKeyDecoder d;
    // Each answer has one oversized number, and the first two also hold a good one (width 640,
    // height 17). One bad number voids the whole answer, so the good ones must not be stored
    // either.
    std::string replies = "\x1b[4;" + huge + ";640t\x1b[6;17;" + huge + "t\x1b[" + huge + ";3R\x1b[?1035;" + huge + "$y";
    d.feed(replies.data(), replies.size());
    d.flush_pending_escape();
    EXPECT_TRUE(d.take_keys().empty());
    EXPECT_EQ(d.area_width(), 0);
    EXPECT_EQ(d.area_height(), 0);
    EXPECT_EQ(d.cell_width(), 0);
    EXPECT_EQ(d.cell_height(), 0);
    EXPECT_EQ(d.cursor_row(), 0);
    // The same result as for a mode that was not answered for.
    EXPECT_EQ(d.mode_state(1035), -1);
    // All four still count as replies, although none of their values is kept.
    EXPECT_EQ(d.replies(), 4u);
}

