// Reading the screen back as text, the way the terminal back end shows it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/font_library.h"
#include "app/main_screen.h"
#include "driver/terminal/cell_reader.h"
#include "driver/driver.h"
#include "fontformat/glyph_layout.h"
#include "fonts/english_fonts.h"
#include "fonts/korean_font.h"
#include "screen/driver_calls.h"
#include "screen/text.h"
#include "screen/video_driver.h"
#include "support/iconv_johab.h"
#include "support/machine.h"

namespace {

std::string row_text(CellReader& reader, int row, int from, int to) {
    std::vector<CellText> cells = reader.read_row(screen(), row);
    std::string s;
    for (int x = from; x <= to; ++x) s += cells[size_t(x)].utf8;
    return s;
}

// The fonts the build makes, copied into the working directory (drive C:) and loaded as the
// program loads them.
void load_built_fonts() {
    std::string home = VEK_HOME_DIR;
    ASSERT_EQ(std::system(("cp " + home + "/VEK.* .").c_str()), 0) << "fonts missing in " << home;
    ASSERT_EQ(load_line_glyphs("VEK.LIN"), 1);
    ASSERT_EQ(load_english_font("VEK.ENG"), 1);
    ASSERT_EQ(load_symbol_font("VEK.GRF"), 1);
    ASSERT_EQ(load_korean_font("VEK.KOR"), 1);
}

}  // namespace

class CellReading : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        start_test_screen();
    }
    void TearDown() override { reset_machine(); }
    TempDir dir;
    CellReader reader;
};

TEST_F(CellReading, TextAttributesCursorsAndShadows) {
    put_text(2, 1, "Hello, world");
    drv_attribute = 1;
    put_text(2, 2, "Inverse");
    drv_attribute = 0;
    draw_frame(0, 4, 5, 6);
    drv_flip_english_cursor(3, 1);
    drv_shadow_right(10, 8, 10, 8);
    reader.update_fonts(driver_font_buffers());

    EXPECT_EQ(row_text(reader, 1, 2, 13), "Hello, world");
    std::vector<CellText> r1 = reader.read_row(screen(), 1);
    EXPECT_TRUE(r1[3].underline);
    EXPECT_FALSE(r1[2].underline);
    std::vector<CellText> r2 = reader.read_row(screen(), 2);
    EXPECT_EQ(row_text(reader, 2, 2, 8), "Inverse");
    EXPECT_TRUE(r2[2].reverse);
    EXPECT_FALSE(r2[0].reverse);
    EXPECT_EQ(row_text(reader, 4, 0, 5), "┌────┐");
    EXPECT_EQ(row_text(reader, 5, 0, 5), "│    │");
    EXPECT_EQ(row_text(reader, 6, 0, 5), "└────┘");
    EXPECT_TRUE(reader.read_row(screen(), 8)[10].shadow);
}

TEST_F(CellReading, HangulAndSymbolsAsWideCharactersThroughIconv) {
    load_built_fonts();
    std::string utf8 = "벡 자형 목록 관리기 닭 ┃ ─";
    std::string johab = utf8_to_johab(utf8);
    put_text(0, 0, johab.c_str());
    drv_attribute = 1;
    put_text(0, 1, johab.c_str());
    drv_attribute = 0;
    reader.update_fonts(driver_font_buffers());
    for (int row : {0, 1}) {
        std::vector<CellText> cells = reader.read_row(screen(), row);
        std::string s;
        for (size_t x = 0; x < johab.size(); ++x) s += cells[x].utf8;
        EXPECT_EQ(s, utf8) << row;
        EXPECT_TRUE(cells[0].wide);
        EXPECT_EQ(cells[0].reverse, row == 1);
    }
}

// A picture drawn in a font that is no longer loaded is read as the closest character.
TEST_F(CellReading, PicturesInOtherFontsAreGuessed) {
    load_built_fonts();
    std::string johab = utf8_to_johab("한글 Font");
    put_text(0, 3, johab.c_str());
    // Another look of the same letters: every glyph one pixel bolder.
    FarPtr image = far_alloc(12 * 16);
    drv_save_region(0, 3, 11, 3, image);
    uint8_t* bytes = far_bytes(image, 12 * 16);
    for (int i = 0; i < 12 * 16; ++i) bytes[i] = uint8_t(bytes[i] | (bytes[i] >> 1));
    drv_restore_region(0, 5, 11, 5, image);
    reader.update_fonts(driver_font_buffers());
    std::vector<CellText> cells = reader.read_row(screen(), 5);
    std::string s;
    for (int x = 0; x < 9; ++x) s += cells[size_t(x)].utf8;
    EXPECT_EQ(s, "한글 Font");
    EXPECT_TRUE(cells[0].guessed);
}

// The main screen with two entries whose pictures were drawn in fonts that are no longer
// loaded (a Baekmuk Korean font, a bold English one), read back as the terminal shows it: the
// fonts of the directory name them.
TEST_F(CellReading, MainScreenWithPicturesInOtherFonts) {
    load_built_fonts();
    ASSERT_EQ(std::system((std::string("cp ") + VEK_HOME_DIR + "/GULIM.KOR " + VEK_HOME_DIR + "/TERMBOLD.ENG .").c_str()), 0);
    auto picture = [](uint16_t area, const char* font, uint16_t (*load)(const char*), const std::string& name) {
        ASSERT_EQ(load(font), 1);
        drv_attribute = 1;
        drv_clear_region(32, 2, 43, 2);
        put_text(32, 2, name.c_str());
        FontList& list = font_list();
        uint16_t slot = list.count[area]++;
        std::snprintf(list.names[area][slot], FONT_NAME_SIZE, "%s", font);
        drv_save_region(32, 2, 43, 2, entry_picture(area, slot));
    };
    picture(0, "GULIM.KOR", load_korean_font, utf8_to_johab("굵은 한글"));
    picture(1, "TERMBOLD.ENG", load_english_font, "Bold Term");
    ASSERT_EQ(load_korean_font("VEK.KOR"), 1);
    ASSERT_EQ(load_english_font("VEK.ENG"), 1);
    drv_attribute = 0;
    drv_clear_screen();
    draw_main_screen();
    current_area = 1;
    draw_list();
    current_area = 0;
    draw_list();

    reader.update_fonts(driver_font_buffers());
    reader.add_fonts_of_directory(".");
    EXPECT_EQ(row_text(reader, 0, 0, 23), johab_to_utf8(utf8_to_johab(" 벡 자형 목록 관리기 1.2")));
    std::vector<CellText> korean = reader.read_row(screen(), 2);
    std::string shown;
    for (int x = 32; x <= 43; ++x) shown += korean[size_t(x)].utf8;
    EXPECT_EQ(shown, "굵은 한글   ");
    EXPECT_TRUE(korean[32].guessed);
    EXPECT_TRUE(korean[32].reverse);  // the list is drawn with attribute 1
    std::vector<CellText> english = reader.read_row(screen(), 2);
    shown.clear();
    for (int x = 49; x <= 60; ++x) shown += english[size_t(x)].utf8;
    EXPECT_EQ(shown, "Bold Term   ");
}

// Text drawn before the Korean font was replaced keeps reading as what it says.
TEST_F(CellReading, TextInAFontLoadedEarlierStillReads) {
    load_built_fonts();
    ASSERT_EQ(std::system((std::string("cp ") + VEK_HOME_DIR + "/BATANG.KOR .").c_str()), 0);
    std::string johab = utf8_to_johab("벡 자형 목록 관리기");
    put_text(0, 0, johab.c_str());
    reader.update_fonts(driver_font_buffers());
    ASSERT_EQ(load_korean_font("BATANG.KOR"), 1);
    put_text(0, 1, johab.c_str());
    reader.update_fonts(driver_font_buffers());
    for (int row : {0, 1}) {
        std::vector<CellText> cells = reader.read_row(screen(), row);
        std::string s;
        for (size_t x = 0; x < johab.size(); ++x) s += cells[x].utf8;
        EXPECT_EQ(s, "벡 자형 목록 관리기") << row;
        EXPECT_FALSE(cells[0].guessed) << row;
    }
}

// The names the reader gives two-byte codes are glibc's: every syllable and lone jamo through
// the Johab converter, the symbols by their KS X 1001 row and column through EUC-KR.
TEST_F(CellReading, TwoByteNamesAgreeWithIconv) {
    int checked = 0;
    for (int johab = 0x8441; johab <= 0xD3FD; ++johab) {
        std::string bytes = {char(johab >> 8), char(johab & 0xFF)};
        std::string want;
        try {
            want = johab_to_utf8(bytes);
        } catch (const std::exception&) {
            continue;
        }
        uint16_t code = uint16_t((johab >> 8) | (johab & 0xFF) << 8);
        std::string got = CellReader::name_two_byte(code);
        if (got.empty()) continue;  // a code the driver draws as nothing
        ASSERT_EQ(got, want) << std::hex << johab;
        ++checked;
    }
    EXPECT_GE(checked, 11172 + 51);
    EXPECT_EQ(CellReader::name_two_byte(0x80D4), "─");   // the symbol font's first page
    EXPECT_EQ(CellReader::name_two_byte(0xA1DA), "ㄱ");  // row 4 of KS X 1001, page 2
    EXPECT_EQ(CellReader::name_two_byte(0x31D9), "\xE3\x80\x80");
}

// Fonts of the directory are looked at only when a picture needs them, through the DOS file
// layer: files it lists (8.3 names, regular files), of a font's length, each content once.
TEST_F(CellReading, DirectoryFontsAreReadWhenNeededOncePerContent) {
    load_built_fonts();
    std::string home = VEK_HOME_DIR;
    ASSERT_EQ(std::system(("cp " + home + "/GULIM.KOR . && cp GULIM.KOR COPY.KOR && cp GULIM.KOR LONGNAMED.KOR && "
                           "head -c 1000 GULIM.KOR > SHORT.KOR && mkfifo PIPE.KOR && ln -s /dev/zero ZERO.KOR")
                              .c_str()),
              0);
    reader.add_fonts_of_directory(".");
    put_text(0, 0, utf8_to_johab("벡 자형 목록").c_str());
    reader.update_fonts(driver_font_buffers());
    EXPECT_EQ(row_text(reader, 0, 0, 10), "벡 자형 목록");
    EXPECT_EQ(reader.directory_fonts_read(), 0) << "nothing needed them";

    // A picture in GULIM.KOR: quick reading leaves it for later...
    ASSERT_EQ(load_korean_font("GULIM.KOR"), 1);
    put_text(0, 2, utf8_to_johab("굴림").c_str());
    ASSERT_EQ(load_korean_font("VEK.KOR"), 1);
    CellReader fresh;
    fresh.add_fonts_of_directory(".");
    fresh.update_fonts(driver_font_buffers());
    fresh.set_quick(true);
    fresh.read_row(screen(), 2);
    EXPECT_TRUE(fresh.deferred());
    EXPECT_EQ(fresh.directory_fonts_read(), 0);
    // ...a thorough one reads the fonts of the directory until one names it.
    fresh.set_quick(false);
    std::vector<CellText> cells = fresh.read_row(screen(), 2);
    EXPECT_EQ(cells[0].utf8 + cells[2].utf8, "굴림");
    EXPECT_FALSE(fresh.deferred());
    // A picture no font names has every font read: GULIM.KOR's content once, VEK.KOR and
    // VEK.ENG; not the long name, the short file, the pipe or the endless link.
    for (int r = 0; r < 16; ++r) screen().cell_byte(10, 4, r) = uint8_t(0x5A ^ (r * 29));
    fresh.read_row(screen(), 4);
    EXPECT_EQ(fresh.directory_fonts_read(), 3);
}

// A syllable being typed without its initial (the initial filler, ㅜ, ㅅ), read from its pixels
// alone, as a name picture from the library is after a restart. The jamo-set fonts draw it
// with no initial, and it reads as the filler spelling; the composed-glyph fonts have no row
// for a missing initial, so ㅇ's row stands in and the picture is 웃's, pixel for pixel: it
// rightly reads as 웃 there (nothing on the screen tells them apart).
TEST_F(CellReading, AHalfTypedSyllableReadsAsWhatItsPictureIs) {
    load_built_fonts();
    const std::string half = "\x86\x95";  // Johab: initial filler, ㅜ, ㅅ
    const std::string whole = utf8_to_johab("웃");
    int composed = 0, jamo_sets = 0;
    for (const auto& e : std::filesystem::directory_iterator(VEK_HOME_DIR)) {
        std::string name = e.path().filename().string();
        if (e.path().extension() != ".KOR") continue;
        SCOPED_TRACE(name);
        ASSERT_EQ(std::system(("cp " + e.path().string() + " .").c_str()), 0);
        ASSERT_EQ(load_korean_font(name.c_str()), 1);
        put_text(0, 3, half.c_str());
        put_text(4, 3, whole.c_str());
        bool same_pixels = true;
        for (int y = 3 * 16; y < 4 * 16; ++y)
            for (int x = 0; x < 2; ++x) same_pixels = same_pixels && screen().pixel_row(y)[x] == screen().pixel_row(y)[x + 4];
        bool composed_form = std::filesystem::file_size(e.path()) == GLYPH_TABLE_FONT;
        EXPECT_EQ(same_pixels, composed_form);
        (composed_form ? composed : jamo_sets)++;
        CellReader fresh;
        fresh.update_fonts(driver_font_buffers());
        std::vector<CellText> cells = fresh.read_row(screen(), 3);
        EXPECT_EQ(cells[0].utf8, composed_form ? "웃" : "\u115F\u116E\u11BA");
        EXPECT_EQ(cells[4].utf8, "웃");
    }
    EXPECT_GT(composed, 0);
    EXPECT_GT(jamo_sets, 0);
}
