// How the driver draws two-byte codes from a glyph table of known contents.
#include <gtest/gtest.h>

#include <cstring>

#include "fontformat/glyph_layout.h"
#include "font_oracles.h"
#include "platform/far_memory.h"
#include "screen/driver_calls.h"
#include "screen/video_driver.h"
#include "support/iconv_johab.h"
#include "support/machine.h"

namespace {

// Every table glyph different: its number spread over the rows.
Picture table_glyph(int g) {
    Picture p{};
    for (size_t k = 0; k < 32; ++k) p[k] = uint8_t((g * 5 + int(k) * 29) ^ (g >> 3) ^ 0x11);
    return p;
}

class TwoByteGlyphs : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        start_test_screen();
        drv_attribute = 0;
        uint8_t* t = far_bytes(video_driver.hangul_glyph_table, HANGUL_GLYPH_TABLE_SIZE);
        for (int g = 0; g < 988; ++g) std::memcpy(t + g * 32, table_glyph(g).data(), 32);
    }
    TempDir dir;
};

uint16_t code_of(const std::string& utf8) {
    std::string j = utf8_to_johab(utf8);
    return uint16_t(uint8_t(j[0]) | uint8_t(j[1]) << 8);
}

Picture or_of(Picture a, const Picture& b) {
    for (size_t k = 0; k < 32; ++k) a[k] |= b[k];
    return a;
}

// The 5-bit fields of iconv's code for every syllable name the jamo Unicode names.
TEST(JohabJamo, EverySyllableDecodesToItsUnicodeJamo) {
    for (uint32_t n = 0; n < 11172; ++n) {
        std::string j = utf8_to_johab(utf8_of(0xAC00 + n));
        uint16_t johab = uint16_t(uint8_t(j[0]) << 8 | uint8_t(j[1]));
        JamoIndices got;
        ASSERT_TRUE(johab_jamo(johab, got)) << n;
        EXPECT_EQ(got.initial, int(n / 588) + 1);
        EXPECT_EQ(got.vowel, int(n / 28 % 21) + 1);
        EXPECT_EQ(got.final, int(n % 28));
        EXPECT_EQ(johab_of_jamo(got.initial, got.vowel, got.final), johab);
    }
}

// The lone jamo of the Johab code use the fill values: iconv's codes for them decode to a
// fill initial, vowel or final.
TEST(JohabJamo, LoneJamoUseTheFillCodes) {
    struct Case {
        const char* text;
        int initial, vowel, final;
    } cases[] = {{"ㄱ", 1, 0, 0}, {"ㅎ", 19, 0, 0}, {"ㅏ", 0, 1, 0}, {"ㅣ", 0, 21, 0}, {"ㄳ", 0, 0, 3}, {"ㅀ", 0, 0, 15}};
    for (const Case& c : cases) {
        std::string j = utf8_to_johab(c.text);
        JamoIndices got;
        ASSERT_TRUE(johab_jamo(uint16_t(uint8_t(j[0]) << 8 | uint8_t(j[1])), got)) << c.text;
        EXPECT_EQ(got.initial, c.initial) << c.text;
        EXPECT_EQ(got.vowel, c.vowel) << c.text;
        EXPECT_EQ(got.final, c.final) << c.text;
    }
}

TEST_F(TwoByteGlyphs, SyllablesComeFromBlockOneOrBlockTwoWithAFinal) {
    // Without a final: block 1 glyph i * 22 + v.
    EXPECT_EQ(draw_two_byte(code_of("가")), table_glyph(1 * 22 + 1));
    EXPECT_EQ(draw_two_byte(code_of("히")), table_glyph(19 * 22 + 21));
    // With one: block 2 glyph ORed with the final of the set the vowel takes.
    struct Case {
        const char* text;
        int i, v, f, set;
    } cases[] = {
        {"각", 1, 1, 1, 0},  {"갹", 1, 3, 1, 0},   {"괙", 1, 11, 1, 0}, {"긕", 1, 20, 1, 0},  {"객", 1, 2, 1, 1},
        {"겍", 1, 6, 1, 1},  {"흫", 19, 19, 27, 3}, {"햏", 19, 2, 27, 1}, {"뷁", 8, 16, 9, 2}, {"걷", 1, 5, 7, 2},
        // Finals that Unifont draws in three places take the vowels of the place the
        // composed-glyph form cannot share into set 3: ㄱ those with a stroke left of the stem,
        // ㄳ and ㅅ every vertical vowel but the double stems, ㄵ ㄶ ㅀ ㅏ ㅑ ㅘ ㅙ ㅚ ㅢ, ㄽ ㅄ
        // those with a stroke right of the stem.
        {"걱", 1, 5, 1, 3},  {"긱", 1, 21, 1, 3},  {"궉", 1, 15, 1, 3}, {"곡", 1, 9, 1, 2},   {"갓", 1, 1, 19, 3},
        {"갯", 1, 2, 19, 1}, {"곳", 1, 9, 19, 2},  {"앉", 12, 1, 5, 3}, {"굲", 1, 14, 6, 0},  {"앓", 12, 1, 15, 3},
        {"값", 1, 1, 18, 3}, {"없", 12, 5, 18, 2},  {"옰", 12, 9, 12, 0},
        // ㄴ groups its vowels otherwise: ㅏ and ㅛ with ㅐ, ㅔ with ㅑ, ㅜ and ㅟ with ㅓ in set 3,
        // ㅝ ㅞ with ㅗ.
        {"간", 1, 1, 4, 1},  {"겐", 1, 6, 4, 0},   {"굔", 1, 13, 4, 1}, {"군", 1, 14, 4, 3},  {"귄", 1, 17, 4, 3},
        {"권", 1, 15, 4, 2}, {"궨", 1, 16, 4, 2},  {"균", 1, 18, 4, 2}, {"건", 1, 5, 4, 3},   {"곤", 1, 9, 4, 2},
        // A final without a vowel takes the set of the horizontal vowels.
        {"ㄳ", 0, 0, 3, 2},  {"ㄵ", 0, 0, 5, 0},   {"ㅄ", 0, 0, 18, 0},  {"ㄽ", 0, 0, 12, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(draw_two_byte(code_of(c.text)),
                  or_of(table_glyph(440 + c.i * 22 + c.v), table_glyph(880 + c.set * 27 + c.f - 1)))
            << c.text;
    // The lone jamo: an initial alone is column 0 of block 1, a vowel alone row 0.
    EXPECT_EQ(draw_two_byte(code_of("ㄱ")), table_glyph(22));
    EXPECT_EQ(draw_two_byte(code_of("ㅏ")), table_glyph(1));
    EXPECT_EQ(draw_two_byte(0x4184), table_glyph(0));  // all three fill codes
}

TEST_F(TwoByteGlyphs, CodesThatNameNoJamoDrawABlankPair) {
    const Picture blank{};
    // Johab fields (initial, medial, final) outside the jamo codes, bit 15 set.
    struct Case {
        int initial, medial, final;
    } cases[] = {{0, 3, 1}, {21, 3, 1}, {31, 3, 1}, {2, 0, 1}, {2, 1, 1}, {2, 8, 1}, {2, 9, 1},
                 {2, 16, 1}, {2, 24, 1}, {2, 30, 1}, {2, 31, 1}, {2, 3, 0}, {2, 3, 18}, {2, 3, 30}, {2, 3, 31}};
    for (const Case& c : cases) {
        uint16_t johab = uint16_t(0x8000 | c.initial << 10 | c.medial << 5 | c.final);
        EXPECT_EQ(draw_two_byte(uint16_t(johab >> 8 | (johab & 0xFF) << 8)), blank)
            << c.initial << " " << c.medial << " " << c.final;
    }
    // Below 0x8000 as a Johab code, and the gaps of the symbol area.
    for (uint16_t code : {uint16_t(0x4141), uint16_t(0x30D9), uint16_t(0x7FD9), uint16_t(0x90D9), uint16_t(0xFFD9),
                          uint16_t(0x7FD4), uint16_t(0x31DF), uint16_t(0x31D8)})
        EXPECT_EQ(draw_two_byte(code), blank) << std::hex << code;
}

TEST_F(TwoByteGlyphs, SymbolsComeFromTheirPlaceInTheSymbolFont) {
    uint8_t* s = far_bytes(video_driver.symbol_font_buffer, SYMBOL_FONT_BUFFER_SIZE);
    for (int g = 0; g < SYMBOL_GLYPHS; ++g) std::memcpy(s + g * 32, table_glyph(g + 1000).data(), 32);
    struct Case {
        uint16_t code;
        int glyph;
    } cases[] = {
        {0x80D4, 0}, {0xFFD4, 127},           // the system's own page
        {0x31D9, 128}, {0x7ED9, 128 + 77},    // row 1, columns 1 and 78
        {0x91D9, 128 + 78}, {0xA0D9, 128 + 93},  // row 1, columns 79 and 94
        {0xA1D9, 128 + 94}, {0xE8D9, 128 + 94 + 71},  // row 2, columns 1 and 72 (its last)
        {0x31DA, 128 + 94 + 72},  // row 3, column 1
        {0xF1DE, 128 + 988},      // row 12, column 81: the last one KS X 1001 fills
    };
    for (const Case& c : cases) EXPECT_EQ(draw_two_byte(c.code), table_glyph(c.glyph + 1000)) << std::hex << c.code;
    EXPECT_EQ(draw_two_byte(0xE9D9), Picture{});  // row 2, column 73: empty in KS X 1001
    EXPECT_EQ(draw_two_byte(0xFEDE), Picture{});  // row 12, column 94
}

}  // namespace
