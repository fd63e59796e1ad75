// The English font, line-glyph and symbol-font loaders: accepted lengths and what they write.
#include <gtest/gtest.h>

#include <vector>

#include "fonts/english_fonts.h"
#include "platform/dos_files.h"
#include "platform/far_memory.h"
#include "screen/video_driver.h"
#include "support/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The k / 251 term keeps the bytes from repeating every 256: with seed 3, byte 0 is 3 but byte 256
// is 4, so data taken from a wrong offset shows up. Different seeds keep the files of one test
// apart.
Bytes pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t k = 0; k < n; ++k) b[k] = uint8_t(k * 17 + seed + k / 251);
    return b;
}

class SmallFonts : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        // The driver has to be loaded before english() or symbols() is called, since both find
        // their buffer through video_driver. A failed load here ends the test before its body
        // runs.
        ASSERT_TRUE(load_test_driver());
    }
    // Returns a copy, so a snapshot taken before a load keeps the old bytes when a loader writes
    // to the buffer.
    Bytes english() const {
        const uint8_t* p = far_bytes(video_driver.english_font_buffer, ENGLISH_FONT_BUFFER_SIZE);
        return Bytes(p, p + ENGLISH_FONT_BUFFER_SIZE);
    }
    Bytes symbols() const {
        const uint8_t* p = far_bytes(video_driver.symbol_font_buffer, SYMBOL_FONT_BUFFER_SIZE);
        return Bytes(p, p + SYMBOL_FONT_BUFFER_SIZE);
    }
    TempDir dir;
};

// The line glyphs go in first, so that damage done to them by a later English load would show. At
// 16 bytes a glyph, codes 0-127 take bytes 0-2047, and the 320 bytes of line glyphs, 20 of them,
// follow from 2048. Of a 4096-byte font only the first half reaches the buffer.
TEST_F(SmallFonts, EnglishFontFillsCodesBelow128AndKeepsTheLineGlyphs) {
    Bytes lines = pattern(320, 3), full = pattern(4096, 9), half = pattern(2048, 77);
    dir.write("VEK.LIN", lines);
    dir.write("FULL.ENG", full);
    dir.write("HALF.ENG", half);
    ASSERT_EQ(load_line_glyphs("VEK.LIN"), 1);
    Bytes before = english();
    ASSERT_EQ(load_english_font("FULL.ENG"), 1);
    Bytes after = english();
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 2048, full.begin()));
    EXPECT_TRUE(std::equal(after.begin() + 2048, after.end(), before.begin() + 2048));
    EXPECT_TRUE(std::equal(after.begin() + 2048, after.begin() + 2368, lines.begin()));
    ASSERT_EQ(load_english_font("HALF.ENG"), 1);
    after = english();
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 2048, half.begin()));
    EXPECT_TRUE(std::equal(after.begin() + 2048, after.begin() + 2368, lines.begin()));
    EXPECT_EQ(dos_open_handle_count(), 0);
}

TEST_F(SmallFonts, SymbolFontOfExactLengthLoads) {
    Bytes grf = pattern(37664, 5);
    dir.write("VEK.GRF", grf);
    Bytes before = symbols();
    ASSERT_EQ(load_symbol_font("VEK.GRF"), 1);
    Bytes after = symbols();
    EXPECT_TRUE(std::equal(grf.begin(), grf.end(), after.begin()));
    // Bytes past the font's length must keep what they held before.
    EXPECT_TRUE(std::equal(after.begin() + 37664, after.end(), before.begin() + 37664));
    EXPECT_EQ(dos_open_handle_count(), 0);
}

TEST_F(SmallFonts, WrongLengthsAndMissingFilesAreRefusedLeavingTheBuffers) {
    dir.write("VEK.LIN", pattern(320, 1));
    dir.write("VEK.ENG", pattern(2048, 2));
    dir.write("VEK.GRF", pattern(37664, 3));
    ASSERT_EQ(load_line_glyphs("VEK.LIN"), 1);
    ASSERT_EQ(load_english_font("VEK.ENG"), 1);
    ASSERT_EQ(load_symbol_font("VEK.GRF"), 1);
    const Bytes english_before = english(), symbols_before = symbols();
    // The lengths lie close to the accepted 2048, 4096, 320 and 37664, such as 2047 and 2049, and
    // each loader also gets an empty file.
    struct Case {
        uint16_t (*load)(const char*);
        size_t length;
    } cases[] = {
        {load_english_font, 2047}, {load_english_font, 2049}, {load_english_font, 0},     {load_english_font, 4097},
        {load_line_glyphs, 319},   {load_line_glyphs, 321},   {load_line_glyphs, 0},      {load_symbol_font, 37696},
        {load_symbol_font, 37663}, {load_symbol_font, 0},
    };
    for (const Case& c : cases) {
        // The 0xEE filling differs from the patterns loaded above, so a file copied before its
        // length is refused would show in the comparisons below.
        dir.write("X.BIN", Bytes(c.length, 0xEE));
        EXPECT_EQ(c.load("X.BIN"), 0) << c.length;
        EXPECT_EQ(c.load("NONE.BIN"), 0);
        EXPECT_EQ(english(), english_before) << c.length;
        EXPECT_EQ(symbols(), symbols_before) << c.length;
        EXPECT_EQ(dos_open_handle_count(), 0) << c.length;
    }
}

TEST_F(SmallFonts, ReadErrorsFailAndCloseTheFile) {
    dir.write("A.ENG", pattern(4096, 1));
    dir.write("A.LIN", pattern(320, 2));
    dir.write("A.GRF", pattern(37664, 3));
    const Bytes english_before = english(), symbols_before = symbols();
    struct Case {
        uint16_t (*load)(const char*);
        const char* name;
    } cases[] = {{load_english_font, "A.ENG"}, {load_line_glyphs, "A.LIN"}, {load_symbol_font, "A.GRF"}};
    for (const Case& c : cases) {
        // These files have accepted lengths, so the 0 comes from the read budget and not from the
        // length check.
        dos_faults.read_budget = 10;
        EXPECT_EQ(c.load(c.name), 0) << c.name;
        dos_faults.read_budget = -1;
        EXPECT_EQ(dos_open_handle_count(), 0) << c.name;
    }
    EXPECT_EQ(english(), english_before);
    EXPECT_EQ(symbols(), symbols_before);
}

}  // namespace
