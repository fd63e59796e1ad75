// Key-script tokens become the key words and shift flags a US keyboard gives.
#include <gtest/gtest.h>

#include "driver/headless/key_script.h"
#include "platform/bios.h"

// A key word holds the scan code in its high byte and the character in its low byte: 0x1579 is key
// 0x15 with 'y' (0x79). Keys without a character, such as F1 (0x3B00), have a low byte of 0.
TEST(KeyScript, TokensGiveBiosKeyWordsAndFlags) {
    constexpr uint8_t NUM = SHIFT_FLAG_NUM_LOCK, SH = SHIFT_FLAG_LEFT_SHIFT, CT = SHIFT_FLAG_CTRL,
                      AL = SHIFT_FLAG_ALT;
    // Each row expects Num Lock on, which is why KP1 carries the digit '1' (0x31). With two
    // modifiers, Ctrl or Alt decides the word and Shift adds just its flag: Shift-Ctrl-A is
    // 0x1E01, as Ctrl-A would be. Alt-KP233 has no scan code, only the number typed: 233 is
    // 0x00E9.
    struct Case {
        const char* token;
        uint16_t word;
        uint8_t flags;
    } cases[] = {
        {"y", 0x1579, NUM},          {"Y", 0x1559, NUM | SH},          {"Ctrl-Y", 0x1519, NUM | CT},
        {"Ctrl-y", 0x1519, NUM | CT}, {"Shift-y", 0x1559, NUM | SH},   {"Space", 0x3920, NUM},
        {"Enter", 0x1C0D, NUM},      {"Esc", 0x011B, NUM},             {"Tab", 0x0F09, NUM},
        {"Backspace", 0x0E08, NUM},  {"F1", 0x3B00, NUM},              {"F2", 0x3C00, NUM},
        {"F10", 0x4400, NUM},        {"Shift-F2", 0x5500, NUM | SH},   {"Ctrl-F2", 0x5F00, NUM | CT},
        {"Alt-F3", 0x6A00, NUM | AL}, {"Alt-X", 0x2D00, NUM | AL},     {"Alt-Q", 0x1000, NUM | AL},
        {"Up", 0x4800, NUM},         {"Home", 0x4700, NUM},            {"PgDn", 0x5100, NUM},
        {"Ins", 0x5200, NUM},        {"Del", 0x5300, NUM},             {"Ctrl-Left", 0x7300, NUM | CT},
        {"Ctrl-Right", 0x7400, NUM | CT}, {"KP1", 0x4F31, NUM},        {"KP0", 0x5230, NUM},
        {"KP/", 0xE02F, NUM},        {"1", 0x0231, NUM},               {"!", 0x0221, NUM | SH},
        {"<", 0x333C, NUM | SH},     {"Shift-Space", 0x3920, NUM | SH}, {"Shift-Esc", 0x011B, NUM | SH},
        {"Shift-Ctrl-A", 0x1E01, NUM | SH | CT}, {"Shift-Alt-A", 0x1E00, NUM | SH | AL},
        {"Alt-KP233", 0x00E9, NUM},  {"Hangul", 0x3920, NUM | SH},
    };
    for (const Case& c : cases) {
        ScriptStep s;
        // A refused token ends the whole test here, so the rows after it are not tried.
        ASSERT_TRUE(parse_key_token(c.token, &s)) << c.token;
        EXPECT_EQ(s.word, c.word) << c.token;
        EXPECT_EQ(s.flags, c.flags) << c.token;
    }
}

TEST(KeyScript, QuotedTextSnapsAndComments) {
    std::vector<ScriptStep> steps;
    std::string error;
    // The comment runs to the line break. The quoted text then gives five steps, one for each
    // character with the space included, and the snap and Enter make seven.
    ASSERT_TRUE(parse_key_script("# typed below\n\"Hi 1!\" snap:a.png\n  Enter", &steps, &error)) << error;
    // Must stay an ASSERT: the indexing below would run past the end of a shorter vector.
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps[0].word, 0x2348);  // H with Shift
    // Masked so that the other flags, such as Num Lock, do not matter here.
    EXPECT_EQ(steps[0].flags & SHIFT_FLAG_LEFT_SHIFT, SHIFT_FLAG_LEFT_SHIFT);
    EXPECT_EQ(steps[1].word, 0x1769);  // i
    EXPECT_EQ(steps[2].word, 0x3920);
    EXPECT_EQ(steps[4].word, 0x0221);
    EXPECT_EQ(steps[5].kind, ScriptStep::Kind::snap);
    EXPECT_EQ(steps[5].file, "a.png");
    EXPECT_EQ(steps[6].word, 0x1C0D);
}

TEST(KeyScript, IdleStepsTakeWholeSeconds) {
    std::vector<ScriptStep> steps;
    std::string error;
    // 3600 is the largest idle time accepted. An idle is a step of its own, in script order
    // between the keys.
    ASSERT_TRUE(parse_key_script("Ins idle:10 Esc idle:3600", &steps, &error)) << error;
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[1].kind, ScriptStep::Kind::idle);
    // Seconds in the script become milliseconds in the step: 10 gives 10000.
    EXPECT_EQ(steps[1].idle_ms, 10000u);
    EXPECT_EQ(steps[2].word, 0x011B);
    EXPECT_EQ(steps[3].idle_ms, 3600000u);
}

// A DOS path typed in a quoted text keeps its backslashes: only \" and \\ are escapes.
TEST(KeyScript, QuotedTextKeepsBackslashesThatEscapeNothing) {
    // Raw strings, so the parser receives the backslashes exactly as shown; the outer quotes
    // belong to the script.
    const struct {
        const char* script;
        const char* typed;
    } cases[] = {
        {R"("FONTS\*.KOR")", R"(FONTS\*.KOR)"},
        {R"("C:\SUB\VEK.KOR")", R"(C:\SUB\VEK.KOR)"},
        {R"("a\\b")", R"(a\b)"},
        {R"("say \"hi\"")", R"(say "hi")"},
    };
    for (const auto& c : cases) {
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parse_key_script(c.script, &steps, &error)) << c.script << ": " << error;
        std::string text;
        // The token of a quoted step is the character itself, so joining the tokens rebuilds the
        // typed text.
        for (const ScriptStep& s : steps) text += s.token;
        EXPECT_EQ(text, c.typed) << c.script;
    }
}

TEST(KeyScript, BadScriptsNameTheTokenAndLine) {
    struct Case {
        const char* script;
        const char* expected;
    } cases[] = {
        {"Down\nF11", "line 2: unknown key 'F11'"},
        {"Ctrl-1", "unknown key 'Ctrl-1'"},
        {"\"open", "unterminated quoted text"},
        {"snap:", "snap: needs a file name"},
        {"Enterr", "unknown key 'Enterr'"},
        {"idle:0", "idle: takes whole seconds from 1 to 3600: 'idle:0'"},
        {"idle:3601", "idle: takes whole seconds"},
        {"idle:1.5", "idle: takes whole seconds"},
        {"idle:", "idle: takes whole seconds"},
        {"idle:99999999999", "idle: takes whole seconds"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptStep> steps;
        // Fresh for each row, so a message left by one script cannot satisfy the next.
        std::string error;
        EXPECT_FALSE(parse_key_script(c.script, &steps, &error)) << c.script;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}
