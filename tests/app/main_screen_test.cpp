/*
 * Draws the main screen and its two lists on a test screen and compares the cells with the text
 * table, the line glyphs and the list pictures. The fixture starts a fresh screen for each test; a
 * test then fills the lists, places a view if it wants a scrolled one, and draws last, because the
 * drawing follows that state. An entry's index is its view's top plus the cursor, and the view's
 * first entry stands in row 2.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/font_library.h"
#include "app/main_screen.h"
#include "app_screen.h"
#include "screen/driver_calls.h"
#include "screen/video_driver.h"
#include "support/iconv_johab.h"

namespace {

// The fixed screen as its rows should read.
const std::pair<uint16_t, const char*> EXPECTED_ROWS[] = {
    {0, " 벡 자형 목록 관리기 1.2"},
    {2, "┎─사용글쇠──────┒"},
    {3, "┃                      ┃"},
    {4, "┃  좌우  : 영역 전환   ┃"},
    {5, "┃  상하  : 자형 전환   ┃"},
    {6, "┃                      ┃"},
    {7, "┃  Ctrl-N: 자형명 삽입 ┃"},
    {8, "┃  Ctrl-Y: 자형명 삭제 ┃"},
    {9, "┃                      ┃"},
    {10, "┃  Enter : 자형 읽음   ┃"},
    {11, "┃                      ┃"},
    {12, "┃  F10   : 이름 바꿈   ┃"},
    {13, "┃  Ctrl-K: 세벌/두벌   ┃"},
    {14, "┃                      ┃"},
    {15, "┃  F2    : 일단 저장   ┃"},
    {16, "┃                      ┃"},
    {17, "┃  AltX  : 작업 마침   ┃"},
    {18, "┖───────────┚"},
    {20, "  화일명 :"},
    {21, "  글쇠판 :"},
    {22, "  본보기 :"},
};

TEST(MainScreenTexts, AgreeWithIconvAndFitTheirColumns) {
    // Must stop the test on a mismatch: the loop indexes EXPECTED_ROWS by the program's own count
    // and would run past its end if the program had more rows.
    ASSERT_EQ(MAIN_SCREEN_TEXT_COUNT, std::size(EXPECTED_ROWS));
    for (uint16_t i = 0; i < MAIN_SCREEN_TEXT_COUNT; ++i) {
        const MainScreenText& t = MAIN_SCREEN_TEXTS[i];
        EXPECT_EQ(t.row, EXPECTED_ROWS[i].first);
        EXPECT_STREQ(t.utf8, EXPECTED_ROWS[i].second);
        EXPECT_EQ(std::string(t.johab), utf8_to_johab(EXPECTED_ROWS[i].second)) << t.row;
        // One cell per byte: the key box is 26 cells wide, each label 10.
        size_t width = t.row == 0 ? 24 : t.row >= 20 ? 10 : 26;
        // A Hangul syllable takes two bytes in Johab and so two cells: "  화일명 :" is 2 + 6 + 2 =
        // 10.
        EXPECT_EQ(std::strlen(t.johab), width) << t.row;
    }
}

class MainScreen : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        start_app_screen();
    }
    void TearDown() override { reset_machine(); }

    // The screen as start-up and the loop's first step leave it.
    void draw_all() {
        // draw_list paints the list that current_area names. List 1 is drawn first so that
        // current_area ends at 0, which the selection tests rely on when they call move_selection.
        draw_main_screen();
        current_area = 1;
        draw_list();
        current_area = 0;
        draw_list();
    }
    TempDir dir;
};

TEST_F(MainScreen, EmptyLibrary) {
    // Read before anything is drawn, so the texts are compared with the attribute in force at the
    // start, whatever the drawing leaves in drv_attribute.
    uint16_t initial = drv_attribute;
    draw_all();
    for (const auto& [row, text] : EXPECTED_ROWS) EXPECT_TRUE(shows_text(0, row, text, initial)) << row;
    // Left of column 30 rows 1 and 19 and the rest of row 0 stay blank.
    for (uint16_t c = 0; c < 30; ++c) {
        EXPECT_TRUE(cell_is_blank(c, 1, 0)) << c;
        EXPECT_TRUE(cell_is_blank(c, 19, 0)) << c;
        if (c >= 24) {
            EXPECT_TRUE(cell_is_blank(c, 0, 0)) << c;
        }
    }
    // " 0" on both frames' top edges, every list row blank inside the frames.
    EXPECT_TRUE(shows_text(41, 1, " 0", 1));
    EXPECT_TRUE(shows_text(58, 1, " 0", 1));
    // The frames' sides are columns 30 and 45, 47 and 62. Columns 31, 44, 48 and 61 are margins;
    // 32, 43, 49 and 60 are the first and last of the twelve picture columns.
    for (uint16_t r = 2; r <= last_row - 2; ++r)
        for (uint16_t c : {31, 32, 43, 44, 48, 49, 60, 61}) EXPECT_TRUE(cell_is_blank(c, r, 1)) << c << "," << r;
    EXPECT_EQ(selected_index(0), 0);
    EXPECT_EQ(selected_index(1), 0);
}

TEST_F(MainScreen, FramesSurroundBothLists) {
    draw_main_screen();
    // The frames' line glyphs come straight from the English buffer (codes 128-136).
    auto corner = cell(30, 1), bottom = cell(62, last_row - 1);
    // Xoring with the blank cell's byte turns the glyph's 0 bits into background and its 1 bits
    // into the opposite, so one comparison serves normal and reversed attributes.
    auto glyph = [](uint8_t code, uint8_t mask) {
        std::array<uint8_t, 16> g{};
        for (int r = 0; r < 16; ++r) g[size_t(r)] = uint8_t(test_glyph_row(code, r) ^ mask);
        return g;
    };
    uint8_t m = blank_byte(1);
    EXPECT_EQ(corner, glyph(128, m));
    EXPECT_EQ(bottom, glyph(136, m));
    EXPECT_EQ(cell(45, 1), glyph(130, m));
    EXPECT_EQ(cell(47, last_row - 1), glyph(134, m));
    EXPECT_EQ(cell(30, 10), glyph(131, m));
    // Column 46 is the gap between the frames and last_row lies below them, so both keep attribute
    // 0.
    EXPECT_TRUE(cell_is_blank(46, 10, 0));
    EXPECT_TRUE(cell_is_blank(30, last_row, 0));
}

TEST_F(MainScreen, ListShowsPicturesAndCount) {
    fill_list(0, 12);
    fill_list(1, 3);
    draw_all();
    EXPECT_TRUE(shows_text(41, 1, "12", 1));
    EXPECT_TRUE(shows_text(58, 1, " 3", 1));
    for (uint16_t k = 0; k < 12; ++k)
        for (int c = 0; c < 12; ++c) ASSERT_TRUE(shows_picture_cell(uint16_t(32 + c), uint16_t(2 + k), 0, k, c)) << k;
    for (uint16_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(shows_picture_cell(49, uint16_t(2 + k), 1, k, 0));
        EXPECT_TRUE(cell_is_blank(48, uint16_t(2 + k), 1));
        EXPECT_TRUE(cell_is_blank(61, uint16_t(2 + k), 1));
    }
    // Three entries fill rows 2 to 4, so row 5 is the first free one.
    EXPECT_TRUE(cell_is_blank(49, 5, 1));
    EXPECT_TRUE(cell_is_blank(31, 14, 1));
}

// A list whose view starts further down shows the entries from its top on.
TEST_F(MainScreen, ViewShowsEntriesFromItsTop) {
    // Top 39 and cursor 20 select entry 59, the last of a full list, in the bottom row of the
    // view.
    fill_list(0, 60);
    list_views[0] = {39, 20};
    draw_all();
    for (uint16_t i = 0; i <= last_row - 4; ++i) EXPECT_TRUE(shows_picture_cell(32, uint16_t(2 + i), 0, uint16_t(39 + i), 0)) << i;
    EXPECT_TRUE(shows_text(41, 1, "60", 1));
}

TEST_F(MainScreen, MoveSelectionTable) {
    // The view is 21 rows high, so with top 0 entry 20 is the last visible one and 21 moves top to
    // 1. Targets are clamped first: to the count while the list has a free row (18 of 10 becomes
    // 10), to 59 when all 60 slots are used, and 65535, a step below 0, to 0. A target still
    // inside the view changes only the cursor.
    struct Case {
        const char* what;
        uint16_t count, top, cursor, target;
        uint16_t new_top, new_cursor;
        bool repaints;
    } cases[] = {
        {"down from 20 to 21 scrolls", 30, 0, 20, 21, 1, 20, true},
        {"page up from 22 to 14", 30, 20, 2, 14, 14, 0, true},
        {"page up from 11 to 3 jumps to the start", 30, 5, 6, 3, 0, 3, true},
        {"one step up from the first row", 30, 5, 0, 4, 4, 0, true},
        {"65535 lands on entry 0", 30, 3, 2, 65535, 0, 0, true},
        {"65535 within the view", 30, 0, 5, 65535, 0, 0, false},
        {"n + 8 lands on the free row", 10, 0, 3, 18, 0, 10, false},
        {"n + 100 still clamps to n", 10, 0, 3, 110, 0, 10, false},
        {"full list: 60 is slot 59", 60, 39, 19, 60, 39, 20, false},
        {"full list: far target below the view", 60, 30, 20, 65, 39, 20, true},
        {"move inside the view", 30, 0, 3, 7, 0, 7, false},
        {"target already selected", 30, 4, 3, 7, 4, 3, false},
        {"empty list", 0, 0, 0, 5, 0, 0, false},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole table, so each case has to clear the lists and views of
        // the one before.
        reset_machine();
        start_app_screen();
        fill_list(0, c.count);
        list_views[0] = {c.top, c.cursor};
        draw_all();
        // A mark in the list column shows whether the list was repainted.
        drv_attribute = 0;
        drv_clear_region(31, 2, 44, uint16_t(last_row - 2));
        // Taken after the list has been wiped: a repaint brings the pictures back and makes the
        // copies differ, while a cursor move within the view must not change the screen at all.
        std::vector<uint8_t> before = screen_copy();
        move_selection(c.target);
        EXPECT_EQ(list_views[0].top, c.new_top) << c.what;
        EXPECT_EQ(list_views[0].cursor, c.new_cursor) << c.what;
        EXPECT_EQ(screen_copy() != before, c.repaints) << c.what;
        if (c.repaints) {
            EXPECT_TRUE(shows_picture_cell(32, 2, 0, c.new_top, 0)) << c.what;
        }
        // The values are unsigned and added as int, so the sum is 0 only if both are.
        EXPECT_EQ(list_views[1].top + list_views[1].cursor, 0) << c.what;
    }
}

TEST_F(MainScreen, ThirtyRowScreenShowsTwentySixRows) {
    reset_machine();
    start_test_screen(30);
    // With 30 rows last_row is 29, so the lists end in row 27, and rows 2 to 27 hold 26 entries.
    list_areas[0].bottom = list_areas[1].bottom = uint16_t(last_row - 2);
    fill_list(0, 40);
    draw_main_screen();
    draw_list();
    EXPECT_TRUE(shows_picture_cell(32, 27, 0, 25, 0));
    // Entry 26 is one past the last visible entry, 25, so the view scrolls by one and the cursor
    // stays in the bottom row.
    move_selection(26);
    EXPECT_EQ(list_views[0].top, 1);
    EXPECT_EQ(list_views[0].cursor, 25);
}

}  // namespace
