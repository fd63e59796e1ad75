// Text, centred text and frames, compared with what the driver draws for the same codes.
#include <cstring>
#include <string>

#include "screen/driver_calls.h"
#include "screen/text.h"
#include "screen/video_driver.h"
#include "screen_fixture.h"
#include "support/iconv_johab.h"

namespace {

// Each drawing starts from the same saved background, so two drawings can be compared as whole
// screens and a stray cell anywhere shows. drawn leaves its result on the screen, which lets cell
// and is_glyph look at the latest drawing afterwards.
class Text : public ScreenTest {
protected:
    void SetUp() override {
        // The base SetUp resets the machine and loads the driver, so the glyph table can be filled
        // only after it.
        ScreenTest::SetUp();
        fill_hangul_table();
        background_ = screen_copy();
    }
    // The screen after draw, starting from the background.
    std::vector<uint8_t> drawn(const std::function<void()>& draw) {
        set_screen(background_);
        draw();
        return screen_copy();
    }
    std::vector<uint8_t> background_;
};

// Reads the live screen, so it judges the latest drawing, and only one made with attribute 0, as
// attribute 1 inverts the bytes. The code must be below 148, the number of glyphs that
// fill_test_english_font writes.
bool is_glyph(int col, int row, uint8_t code) {
    auto c = cell(col, row);
    for (int r = 0; r < 16; ++r)
        if (c[size_t(r)] != test_glyph_row(code, r)) return false;
    return true;
}

TEST_F(Text, OneAndTwoByteCharactersTakeOneAndTwoCells) {
    std::string ga = utf8_to_johab("가");  // 0x88 0x61
    ASSERT_EQ(ga, "\x88\x61");
    std::string text = "A" + ga + "B";
    auto expected = drawn([] {
        drv_put_char(5, 3, 'A');
        drv_put_hangul(6, 3, 0x6188);
        drv_put_char(8, 3, 'B');
    });
    auto actual = drawn([&] { put_text(5, 3, text.c_str()); });
    EXPECT_EQ(changed_cells(background_, actual), (std::vector<std::string>{"5,3", "6,3", "7,3", "8,3"}));
    EXPECT_EQ(actual, expected);
    // The pair is sent first byte low: the swapped order would not draw this syllable.
    EXPECT_NE(expected, drawn([] {
                  drv_put_char(5, 3, 'A');
                  drv_put_hangul(6, 3, 0x8861);
                  drv_put_char(8, 3, 'B');
              }));
}

TEST_F(Text, LoneFirstByteBeforeTheNulIsSentWithAZeroSecondByte) {
    drv_attribute = 1;  // even a blank glyph shows then
    auto expected = drawn([] {
        drv_put_char(5, 3, 'A');
        // The low byte is the lone 0x88 and the high byte is zero; the glyph still covers two
        // cells, 6 and 7.
        drv_put_hangul(6, 3, 0x0088);
    });
    auto actual = drawn([] { put_text(5, 3, "A\x88"); });
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(changed_cells(background_, actual), (std::vector<std::string>{"5,3", "6,3", "7,3"}));
}

TEST_F(Text, EmptyTextDrawsNothing) { EXPECT_EQ(drawn([] { put_text(5, 3, ""); }), background_); }

// Columns are 16-bit: starting 175 columns before column 0 puts the last 80 of 255 bytes on
// the screen, so the screen shows that the whole text was walked.
TEST_F(Text, TwoHundredFiftyFiveBytesAreDrawnInFull) {
    std::string text;
    // The codes run from '!' (33) to 'z' (122) and start over, so the text holds no space or NUL
    // and every byte takes one cell.
    for (int i = 0; i < 255; ++i) text += char('!' + i % 90);
    auto actual = drawn([&] { put_text(uint16_t(-175), 2, text.c_str()); });
    // uint16_t(-175) is 65361, so byte 175 falls on 65536, which wraps to column 0; it is '!' + 85
    // = 'v'. Byte 254, the last, falls on column 79.
    for (int col = 0; col < 80; ++col) EXPECT_TRUE(is_glyph(col, 2, uint8_t(text[size_t(175 + col)]))) << col;
    EXPECT_EQ(changed_cells(background_, actual).size(), 80u);

    // Without a NUL in its first 256 bytes a text is not drawn at all.
    std::string too_long = text + "x" + text;
    // This text has 255 + 1 + 255 = 511 bytes, with the x where the NUL of the longest accepted
    // text would be.
    EXPECT_EQ(drawn([&] { put_text(uint16_t(-175), 2, too_long.c_str()); }), background_);
}

TEST_F(Text, CentredPlacementOnEightyColumns) {
    ASSERT_EQ(center_col, 39);
    struct Case {
        std::string text;
        uint16_t start;
    };
    // The starts fit 39 - (bytes - 1) / 2 in whole numbers: 14 and 13 bytes both give 39 - 6 = 33,
    // and 1 byte gives 39. The Hangul text counts as 14, four syllables of two bytes and six
    // spaces.
    const Case cases[] = {
        {"Fourteen bytes", 33},  // ends at column 46
        {"Thirteen byte", 33},
        {"x", 39},
        {utf8_to_johab("예      아니요"), 33},
    };
    for (const Case& c : cases) {
        // put_text_centered can shorten the text it is given, so it gets a copy and c.text stays
        // whole for the comparisons below.
        std::string buffer = c.text;
        auto actual = drawn([&] { put_text_centered(7, buffer.data()); });
        EXPECT_EQ(actual, drawn([&] { put_text(c.start, 7, c.text.c_str()); })) << c.text;
        auto changed = changed_cells(background_, actual);
        ASSERT_FALSE(changed.empty());
        // changed_cells lists a row from left to right, so front and back are the first and last
        // columns of the text.
        EXPECT_EQ(changed.front(), std::to_string(c.start) + ",7") << c.text;
        EXPECT_EQ(changed.back(), std::to_string(c.start + c.text.size() - 1) + ",7") << c.text;
    }
}

TEST_F(Text, CentringCutsAtTheFirstControlCharacterInTheCallersBuffer) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"No such file or directory\n", "No such file or directory"},
        {"left\tright", "left"},
        {"\x01hidden", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        char buffer[64];
        std::strcpy(buffer, c.text);
        char shown[64];
        std::strcpy(shown, c.shown);
        auto expected = drawn([&] { put_text_centered(12, shown); });
        EXPECT_EQ(drawn([&] { put_text_centered(12, buffer); }), expected) << c.shown;
        EXPECT_STREQ(buffer, c.shown);
    }
    char empty[1] = "";
    EXPECT_EQ(drawn([&] { put_text_centered(12, empty); }), background_);
    // Bytes from 0x80 up are not control characters.
    std::string hangul = utf8_to_johab("가나다");
    std::string buffer = hangul;
    // The drawing itself does not matter here, only that the buffer comes back uncut.
    drawn([&] { put_text_centered(12, buffer.data()); });
    EXPECT_EQ(buffer, hangul);
}

TEST_F(Text, FrameOfLineGlyphs) {
    struct Case {
        uint16_t left, top, right, bottom;
    };
    // The second frame is two columns wide, so it has corners and sides but no cells between the
    // corners of its top and bottom edges.
    for (Case f : {Case{10, 5, 20, 8}, Case{10, 5, 11, 8}}) {
        auto actual = drawn([&] { draw_frame(f.left, f.top, f.right, f.bottom); });
        auto before = background_;
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 80; ++col) {
                // The codes count from 128 through a three by three square, row by row; 132, its
                // middle, is not expected anywhere. A cell left at -1 must still show the
                // background.
                int code = -1;
                bool h_edge = col > f.left && col < f.right, v_edge = row > f.top && row < f.bottom;
                if (row == f.top && h_edge) code = 129;
                if (row == f.bottom && h_edge) code = 135;
                if (col == f.left && v_edge) code = 131;
                if (col == f.right && v_edge) code = 133;
                if (col == f.left && row == f.top) code = 128;
                if (col == f.right && row == f.top) code = 130;
                if (col == f.left && row == f.bottom) code = 134;
                if (col == f.right && row == f.bottom) code = 136;
                if (code >= 0) {
                    EXPECT_TRUE(is_glyph(col, row, uint8_t(code))) << col << "," << row;
                } else {
                    // cell reads only the live screen, so the background is put back for one look
                    // and the drawing then returns for the next cells.
                    set_screen(background_);
                    auto bg = cell(col, row);
                    set_screen(actual);
                    EXPECT_EQ(cell(col, row), bg) << col << "," << row;
                }
            }
        // The corners are counted with the horizontal edges: the first frame has 2 * 11 + 2 * 2 =
        // 26 cells, the second 2 * 2 + 2 * 2 = 8.
        std::size_t cells = 2u * (f.right - f.left + 1) + 2u * (f.bottom - f.top - 1);
        EXPECT_EQ(changed_cells(before, actual).size(), cells);
    }
}

TEST_F(Text, TextKeepsTheCallersAttribute) {
    drv_attribute = 1;
    put_text(0, 0, "A");
    draw_frame(0, 1, 3, 3);
    EXPECT_EQ(uint16_t(drv_attribute), 1);
    auto c = cell(0, 0);
    // With attribute 1 the glyph appears inverted: row 0 of 'A' is 0x66 in the font and 0x99 on
    // the screen.
    for (int r = 0; r < 16; ++r) EXPECT_EQ(c[size_t(r)], uint8_t(~test_glyph_row('A', r)));
}

}  // namespace
