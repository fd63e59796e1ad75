// Every syllable the automata can build has the code iconv's JOHAB converter gives the same
// Unicode syllable: each of the 11,172 syllables is typed on both layouts and committed.
#include <gtest/gtest.h>

#include <string>

#include "automata_harness.h"
#include "hangul/hangul_input.h"
#include "support/iconv_johab.h"

namespace {

// Keys for each jamo in Unicode order (19 initials, 21 vowels, 27 finals after "no final").
const char* const TWO_SET_INITIALS[19] = {"r", "R", "s", "e", "E", "f", "a", "q", "Q", "t",
                                          "T", "d", "w", "W", "c", "z", "x", "v", "g"};
const char* const TWO_SET_VOWELS[21] = {"k",   "o",   "i",   "O",   "j",   "p",   "u",
                                        "P",   "h",   "h k", "h o", "h l", "y",   "n",
                                        "n j", "n p", "n l", "b",   "m",   "m l", "l"};
const char* const TWO_SET_FINALS[28] = {"",    "r",   "R",   "r t", "s",   "s w", "s g",
                                        "e",   "f",   "f r", "f a", "f q", "f t", "f x",
                                        "f v", "f g", "a",   "q",   "q t", "t",   "T",
                                        "d",   "w",   "c",   "z",   "x",   "v",   "g"};

const char* const THREE_SET_INITIALS[19] = {"k", "k k", "h", "u", "u u", "y", "i", ";", "; ;", "n",
                                            "n n", "j", "l", "l l", "o", "0", "'", "p", "m"};
const char* const THREE_SET_VOWELS[21] = {"f",   "r",   "6",   "R",   "t",   "c",   "e",
                                          "7",   "v",   "v f", "v r", "v d", "4",   "b",
                                          "b t", "b c", "b d", "5",   "g",   "8",   "d"};
// Where a compound final has its own key the pair is typed instead, and the other way round,
// so both routes are used.
const char* const THREE_SET_FINALS[28] = {"",    "x",   "x x", "x q", "s",   "s !", "S",
                                          "A",   "w",   "w x", "C",   "w 3", "w q", "w W",
                                          "w Q", "V",   "z",   "3",   "X",   "q",   "2",
                                          "a",   "!",   "Z",   "E",   "W",   "Q",   "1"};

std::string all_syllables(bool with_spaces) {
    std::string text;
    for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) {
        char utf8[4] = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F)), 0};
        text += utf8;
        if (with_spaces) text += ' ';
    }
    return text;
}

// A syllable's keys, then Space, which commits it.
std::string script(const char* const* initials, const char* const* vowels, const char* const* finals) {
    std::string keys;
    for (int i = 0; i < 19; ++i)
        for (int v = 0; v < 21; ++v)
            for (int f = 0; f < 28; ++f)
                keys += std::string(initials[i]) + " " + vowels[v] + " " + finals[f] + " Space\n";
    return keys;
}

void expect_every_syllable(uint16_t layout, const std::string& keys) {
    Typed t = type_hangul(layout, keys);
    std::string expected = utf8_to_johab(all_syllables(true));
    std::string got = t.line_johab();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i += 3) {
        ASSERT_EQ(got.substr(i, 3), expected.substr(i, 3))
            << "syllable " << i / 3 << ": " << Typed::johab_display(expected.substr(i, 2));
    }
}

TEST(SyllableCodes, TwoSetBuildsIconvsCodeForEverySyllable) {
    expect_every_syllable(2, script(TWO_SET_INITIALS, TWO_SET_VOWELS, TWO_SET_FINALS));
}

TEST(SyllableCodes, ThreeSetBuildsIconvsCodeForEverySyllable) {
    expect_every_syllable(3, script(THREE_SET_INITIALS, THREE_SET_VOWELS, THREE_SET_FINALS));
}

TEST(SyllableCodes, LoneJamoAreIconvsCompatibilityJamo) {
    // A lone initial or vowel: ㄱ ... ㅎ and ㅏ ... ㅣ as iconv codes them.
    const char* const consonants[] = {"ㄱ", "ㄲ", "ㄴ", "ㄷ", "ㄸ", "ㄹ", "ㅁ", "ㅂ", "ㅃ", "ㅅ",
                                      "ㅆ", "ㅇ", "ㅈ", "ㅉ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"};
    const char* const vowels[] = {"ㅏ", "ㅐ", "ㅑ", "ㅒ", "ㅓ", "ㅔ", "ㅕ", "ㅖ", "ㅗ", "ㅘ", "ㅙ",
                                  "ㅚ", "ㅛ", "ㅜ", "ㅝ", "ㅞ", "ㅟ", "ㅠ", "ㅡ", "ㅢ", "ㅣ"};
    for (int i = 0; i < 19; ++i) {
        SCOPED_TRACE(consonants[i]);
        EXPECT_EQ(type_hangul(2, TWO_SET_INITIALS[i]).composing, utf8_to_johab(consonants[i]));
        EXPECT_EQ(type_hangul(3, THREE_SET_INITIALS[i]).composing, utf8_to_johab(consonants[i]));
    }
    for (int v = 0; v < 21; ++v) {
        SCOPED_TRACE(vowels[v]);
        EXPECT_EQ(type_hangul(2, TWO_SET_VOWELS[v]).composing, utf8_to_johab(vowels[v]));
        EXPECT_EQ(type_hangul(3, THREE_SET_VOWELS[v]).composing, utf8_to_johab(vowels[v]));
    }
    // The compound finals, which have no initial form, alone on the three-set layout.
    const struct {
        int final_index;
        const char* jamo;
    } compounds[] = {{3, "ㄳ"}, {5, "ㄵ"}, {6, "ㄶ"}, {9, "ㄺ"}, {10, "ㄻ"}, {11, "ㄼ"},
                     {12, "ㄽ"}, {13, "ㄾ"}, {14, "ㄿ"}, {15, "ㅀ"}, {18, "ㅄ"}};
    for (const auto& c : compounds) {
        SCOPED_TRACE(c.jamo);
        EXPECT_EQ(type_hangul(3, THREE_SET_FINALS[c.final_index]).composing, utf8_to_johab(c.jamo));
    }
}

TEST(SyllableCodes, CodeIsTheJohabWordWithItsBytesExchanged) {
    EXPECT_EQ(johab_syllable(20, 3, 5), 0xD065);  // 한
    EXPECT_EQ(swap_code_bytes(0xD065), 0x65D0);
    EXPECT_EQ(johab_syllable(20, 2, 1), 0xD041);  // ㅎ alone
    EXPECT_EQ(utf8_to_johab("한"), "\xD0\x65");
}

}  // namespace
