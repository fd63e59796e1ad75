// The two-set automaton driven by scripted keys: what is committed to the line and what is
// still being composed, read through iconv's JOHAB decoder.
#include <gtest/gtest.h>

#include "automata_harness.h"
#include "hangul/hangul_input.h"
#include "keyboard/input_mode.h"
#include "keyboard/keys.h"
#include "platform/bios.h"

namespace {

struct Case {
    const char* keys;
    const char* line;       // committed, as UTF-8
    const char* composing;  // still being composed
};

const Case CASES[] = {
    {"g k s", "", "한"},
    {"g k s k", "하", "나"},                   // the final moves to the next syllable
    {"e k f r", "", "닭"},
    {"e k f r k", "달", "가"},                 // only the second consonant of ㄺ moves
    {"r r", "", "ㄲ"},
    {"r r r", "ㄲ", "ㄱ"},
    {"r r r r", "ㄲ", "ㄲ"},
    {"s s", "ㄴ", "ㄴ"},                       // ㄴ does not double
    {"Shift-r", "", "ㄲ"},
    {"d h k", "", "와"},
    {"d h j", "오", "ㅓ"},                     // ㅗ and ㅓ do not combine
    {"m l", "", "ㅢ"},
    {"k k", "ㅏ", "ㅏ"},
    {"r k Shift-e", "가", "ㄸ"},               // ㄸ has no final form
    {"r k Shift-q k", "가", "빠"},
    {"d h k Shift-t", "", "왔"},
    {"d h k Shift-t Backspace", "", "와"},
    {"d h k Shift-t Backspace Backspace", "", "오"},
    {"d h k Shift-t Backspace Backspace Backspace", "", "ㅇ"},
    {"d h k Shift-t Backspace Backspace Backspace Backspace", "", ""},
    {"r r Backspace", "", ""},                 // a doubled initial goes in one step
    {"r h s Backspace k", "고", "ㅏ"},         // the Backspace left 고 with a closed vowel
    {"r k s r", "간", "ㄱ"},                   // ㄴ and ㄱ form no compound final
    {"d l f r t", "읽", "ㅅ"},
    {"q l f q k", "빌", "바"},
    {"r k 1", "가1", ""},
    {"r k .", "가.", ""},
    {"r k Space", "가 ", ""},
    {"r k Shift-Space r", "가r", ""},          // commits, then English mode
    {"1 r", "1", "ㄱ"},
    {"r k Backspace Backspace Backspace", "", ""},
    {"g k s Space Backspace Backspace", "", ""},  // whole syllables go through the editor
    {"R K", "", "까"},
    {"Shift-g Shift-k Shift-s", "", "한"},     // keys without a second jamo ignore Shift
    {"Shift-o Shift-p", "ㅒ", "ㅖ"},
};

TEST(TwoSetAutomaton, KeySequences) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.keys);
        Typed t = type_hangul(2, c.keys);
        EXPECT_EQ(t.line_utf8(), c.line);
        EXPECT_EQ(t.composing_utf8(), c.composing);
    }
}

TEST(TwoSetAutomaton, CodeOfHanAndOfALoneInitial) {
    Typed t = type_hangul(2, "g k s");
    EXPECT_EQ(syllable_code, 0x65D0);
    EXPECT_EQ(t.composing, "\xD0\x65");
    t = type_hangul(2, "g");
    EXPECT_EQ(syllable_code, 0x41D0);  // J = 0xD041
}

TEST(TwoSetAutomaton, HandshakeStates) {
    // A carried jamo begins the next syllable in a step that reads no key.
    Typed t = type_hangul(2, "g k s k");
    EXPECT_EQ(t.states, (std::vector<uint16_t>{COMPOSE_BEGIN, COMPOSE_CONTINUE, COMPOSE_CONTINUE, COMMIT_AND_CARRY,
                                               COMPOSE_BEGIN}));
    t = type_hangul(2, "r Backspace");
    EXPECT_EQ(t.states, (std::vector<uint16_t>{COMPOSE_BEGIN, COMPOSE_CANCELLED}));
    EXPECT_EQ(key_code, 0xFFFF);
    t = type_hangul(2, "Backspace 1");
    EXPECT_EQ(t.states, (std::vector<uint16_t>{PLAIN_KEY, PLAIN_KEY}));
    EXPECT_EQ(t.keys, (std::vector<uint16_t>{KEY_BACKSPACE, '1'}));
}

TEST(TwoSetAutomaton, FunctionKeyCommitsTheSyllable) {
    Typed t = type_hangul(2, "g k s F9");
    EXPECT_EQ(t.line_utf8(), "한");
    EXPECT_EQ(t.last_state(), COMMIT_AND_KEY);
    EXPECT_EQ(t.keys, (std::vector<uint16_t>{1067}));
}

TEST(TwoSetAutomaton, EnglishModeLeavesTheRegistersAlone) {
    Typed t = type_hangul(2, "r k Shift-Space g k s");
    EXPECT_EQ(t.line_utf8(), "가gks");
    EXPECT_EQ(two_set_regs.syl_initial, 2);  // still the ㄱ of the last syllable
    EXPECT_EQ(two_set_regs.syl_vowel, 3);
}

TEST(TwoSetAutomaton, CapsLockDoesNotChooseTheShiftColumn) {
    // R, E and Q with Caps Lock on and no Shift: upper-case characters, plain jamo.
    Typed t = type_hangul(2, "", {0x1352, 0x1245}, SHIFT_FLAG_CAPS_LOCK | SHIFT_FLAG_NUM_LOCK);
    EXPECT_EQ(t.line_utf8(), "ㄱ");
    EXPECT_EQ(t.composing_utf8(), "ㄷ");
    t = type_hangul(2, "", {0x1352, 0x256B, 0x1F53}, SHIFT_FLAG_CAPS_LOCK | SHIFT_FLAG_NUM_LOCK);
    EXPECT_EQ(t.composing_utf8(), "간");
}

}  // namespace
