// The three-set automaton driven by scripted keys. It reads its keys from the BIOS buffer
// itself, so these runs also show that the keypad's digits stay digits.
#include <gtest/gtest.h>

#include "automata_harness.h"
#include "hangul/hangul_input.h"
#include "keyboard/input_mode.h"
#include "keyboard/keys.h"
#include "keyboard/macros.h"
#include "platform/bios.h"

namespace {

struct Case {
    const char* keys;
    const char* line;       // committed, as UTF-8 (a code iconv has no character for as <xxxx>)
    const char* composing;  // still being composed
};

const Case CASES[] = {
    {"m f s", "", "한"},
    {"m f s f", "한", "ㅏ"},                    // the final does not move
    {"u f w x", "", "닭"},
    {"w x", "", "ㄺ"},                          // fill, fill and ㄺ
    {"Shift-d", "", "ㄺ"},
    {"k k", "", "ㄲ"},
    {"x x", "", "<8443>"},                      // the final ㄲ alone
    {"x x x", "<8443>", "<8442>"},              // a third final begins a syllable of its own
    {"q q", "", "<8456>"},                      // ㅅ ㅅ gives ㅆ as a final
    {"k f x x", "", "갂"},
    {"k k f x x", "", "깎"},
    {"k k k", "ㄲ", "ㄱ"},
    {"h h", "ㄴ", "ㄴ"},
    {"u u", "", "ㄸ"},
    {"; ;", "", "ㅃ"},
    {"n n", "", "ㅆ"},
    {"l l", "", "ㅉ"},
    {"j v f", "", "와"},
    {"j v t", "오", "ㅓ"},
    {"j b d", "", "위"},
    {"j 9 c", "", "웨"},
    {"j v v", "오", "ㅗ"},
    {"j g d", "으", "ㅣ"},                      // ㅡ does not combine on this layout
    {"j 8", "", "의"},
    {"k f s Shift-s", "간", "ㄶ"},              // ㄴ and ㄶ do not combine
    {"k f k", "가", "ㄱ"},
    {"k s", "", "<8845>"},                      // an initial and a final, no vowel
    {"m f Shift-b", "하!", ""},
    {"Shift-b", "!", ""},
    {"Shift-i", "8", ""},
    {"m f Shift-i", "하8", ""},
    {"Shift-b Shift-g Shift-h Shift-i Shift-j Shift-k Shift-l Shift-m Shift-n Shift-o Shift-p Shift-t Shift-u Shift-y",
     "!/'8456109>;7<", ""},                    // every letter that types a character with Shift
    {R"("\"#$%&()*+,-.:=?@[]")", R"("#$%&()*+,-.:=?@[])", ""},  // keys that type themselves
    {"m f ,", "하,", ""},
    {"<", "2", ""},
    {">", "3", ""},
    {"m f < >", "하23", ""},
    {"1", "", "<845d>"},                        // main-row 1: the final ㅎ
    {"KP1", "1", ""},
    {"m f KP1", "하1", ""},
    {"KP0 KP1 KP2 KP3 KP4 KP5 KP6 KP7 KP8 KP9", "0123456789", ""},
    {"j 4", "", "요"},
    {"j /", "", "오"},
    {"j KP/", "ㅇ/", ""},
    {"m f s f Backspace", "한", ""},           // cancels the ㅏ, 한 stays
    {"m f s f Backspace Backspace", "", ""},    // then deletes 한 whole
    {"m f s Backspace", "", "하"},
    {"m s Backspace", "", "ㅎ"},
    {"s Backspace", "", ""},
    {"m f s Space", "한 ", ""},
    {"m f Shift-Space m", "하m", ""},
    {"[ m", "[", "ㅎ"},
};

TEST(ThreeSetAutomaton, KeySequences) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.keys);
        Typed t = type_hangul(3, c.keys);
        EXPECT_EQ(t.line_utf8(), c.line);
        EXPECT_EQ(t.composing_utf8(), c.composing);
    }
}

TEST(ThreeSetAutomaton, AnyLayoutOtherThanTwoIsThreeSet) {
    for (uint16_t layout : {0, 1, 3, 7}) {
        SCOPED_TRACE(layout);
        EXPECT_EQ(type_hangul(layout, "m f s").composing_utf8(), "한");
    }
}

TEST(ThreeSetAutomaton, SubstitutedCharacterIsTheCurrentKey) {
    Typed t = type_hangul(3, "m Shift-b");
    EXPECT_EQ(t.states.back(), COMMIT_AND_KEY);
    EXPECT_EQ(key_code, '!');
    EXPECT_EQ(key_char, '!');
    EXPECT_EQ(raw_key, 0x3042);  // the word of Shift-B as read
}

TEST(ThreeSetAutomaton, CancelAndCarry) {
    Typed t = type_hangul(3, "m f s f Backspace");
    EXPECT_EQ(t.states, (std::vector<uint16_t>{COMPOSE_BEGIN, COMPOSE_CONTINUE, COMPOSE_CONTINUE, COMMIT_AND_CARRY,
                                               COMPOSE_BEGIN, COMPOSE_CANCELLED}));
    EXPECT_EQ(key_code, 0xFFFF);
}

TEST(ThreeSetAutomaton, LowerAndUpperCaseGiveTheSameJamo) {
    // M F S with Caps Lock and without Shift.
    Typed t = type_hangul(3, "", {0x324D, 0x2146, 0x1F53}, SHIFT_FLAG_CAPS_LOCK | SHIFT_FLAG_NUM_LOCK);
    EXPECT_EQ(t.composing_utf8(), "한");
    // Shift with Caps Lock gives lower-case characters, still the Shift column.
    t = type_hangul(3, "", {0x1F73}, SHIFT_FLAG_CAPS_LOCK | SHIFT_FLAG_NUM_LOCK | SHIFT_FLAG_LEFT_SHIFT);
    EXPECT_EQ(t.composing_utf8(), "ㄶ");  // Shift-S: the final ㄶ
}

TEST(ThreeSetAutomaton, EnglishModeReadsThroughGetKey) {
    // In English mode keypad and main-row digits alike are just characters.
    Typed t = type_hangul(3, "Shift-Space 1 KP1 m");
    EXPECT_EQ(t.line_utf8(), "11m");
    EXPECT_EQ(hangul_mode, 0);
}

TEST(ThreeSetAutomaton, RegisterSetsAreSeparate) {
    type_hangul(3, "m f s");
    EXPECT_EQ(three_set_regs.syl_final, 5);
    EXPECT_EQ(two_set_regs.syl_final, 1);
    EXPECT_EQ(two_set_state, SYL_EMPTY);
    EXPECT_EQ(three_set_state, SYL_FINAL);
}

}  // namespace

namespace {

// A macro of the keys G K (two-set ㅎ ㅏ) starts playing before the first step.
void play_macro_g_k() {
    MacroSlot& slot = macro_slots[0];
    slot.count = 2;
    slot.keys[1] = 0x2267;
    slot.keys[2] = 0x256B;
    slot.mode = 1;
    play_slot = 0;
    play_pos = 0;
    saved_mode = 1;  // Hangul mode again when the playback ends
    macro_playing = 1;
}

TEST(HangulInputMacros, BothLayoutsTakeTheKeysOfAPlayingMacro) {
    Typed t = type_hangul_after(play_macro_g_k, 2, "s");
    EXPECT_EQ(t.composing_utf8(), "한");
    EXPECT_EQ(macro_playing, 0);
    // On the three-set layout G is ㅡ and K the initial ㄱ, which finishes it and begins 간.
    t = type_hangul_after(play_macro_g_k, 3, "f s");
    EXPECT_EQ(t.line.size(), 1u);
    EXPECT_EQ(t.composing_utf8(), "간");
    EXPECT_EQ(play_pos, 2);
    EXPECT_EQ(macro_playing, 0);
}

}  // namespace
