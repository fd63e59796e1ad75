// Pop-up windows: the bytes they take in the save area, their records, what they draw and
// that closing gives back exactly what was there.
#include <set>

#include "screen/driver_calls.h"
#include "screen/windows.h"
#include "screen_fixture.h"

namespace {

using Windows = ScreenTest;

std::set<std::string> cells_of(int x1, int y1, int x2, int y2) {
    std::set<std::string> out;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) out.insert(std::to_string(x) + "," + std::to_string(y));
    return out;
}

std::set<std::string> as_set(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

TEST_F(Windows, FramedWindowRecordBytesAndRestore) {
    auto before = screen_copy();
    open_window(10, 5, 30, 9);
    EXPECT_EQ(window_area_used, 2221);  // 13 + 23 x 6 x 16
    ASSERT_EQ(window_top, window_save_area);

    const uint8_t* bytes = far_bytes(window_top, WINDOW_RECORD_SIZE);
    const uint8_t expected_record[13] = {0, 0, 0, 0, 0, 0, 0, 0, 10, 5, 30, 9, 0};
    WindowRecord r = read_window_record(window_top);
    EXPECT_TRUE(r.previous.is_null());
    EXPECT_EQ(r.image, window_save_area.advanced(13));
    // The image reference is a real segment:offset into the area, stored offset first.
    EXPECT_EQ(bytes[4] | bytes[5] << 8, r.image.offset);
    EXPECT_EQ(bytes[6] | bytes[7] << 8, r.image.segment);
    for (int i : {0, 1, 2, 3, 8, 9, 10, 11, 12}) EXPECT_EQ(bytes[i], expected_record[i]) << i;

    // Scribble over the saved rectangle's edges and just outside it: closing restores the
    // former (columns 31 and 32, row 10) and leaves the latter alone.
    for (int y = 5; y <= 9; ++y) drv_invert_region(31, uint16_t(y), 33, uint16_t(y));
    drv_invert_region(10, 10, 33, 11);
    auto scribbled = screen_copy();
    close_window();
    EXPECT_EQ(window_area_used, 0);
    EXPECT_TRUE(window_top.is_null());
    auto after = screen_copy();
    std::set<std::string> outside = cells_of(33, 5, 33, 11);
    for (const auto& c : cells_of(10, 11, 32, 11)) outside.insert(c);
    EXPECT_EQ(as_set(changed_cells(before, after)), outside);
    EXPECT_TRUE(changed_cells(scribbled, after).size() > 0);
    for (const auto& c : changed_cells(scribbled, after)) EXPECT_EQ(outside.count(c), 0u) << c;
}

TEST_F(Windows, FrameClearedInsideAndThreeShadows) {
    auto before = screen_copy();
    open_window(10, 5, 30, 9);
    auto after = screen_copy();
    std::set<std::string> shadow = cells_of(31, 6, 31, 9);
    for (const auto& c : cells_of(11, 10, 31, 10)) shadow.insert(c);
    shadow.insert("31,5");
    std::set<std::string> expected = cells_of(10, 5, 30, 9);
    expected.insert(shadow.begin(), shadow.end());
    EXPECT_EQ(as_set(changed_cells(before, after)), expected);  // column 32 and (10, 10) untouched
    for (int y = 6; y <= 8; ++y)
        for (int x = 11; x <= 29; ++x) EXPECT_TRUE(cell_is(x, y, 0x00)) << x << "," << y;
    // Every shadow cell is shaded alike, unlike the blank inside.
    for (const auto& c : shadow) {
        int x = std::stoi(c), y = std::stoi(c.substr(c.find(',') + 1));
        EXPECT_EQ(cell(x, y), cell(31, 5)) << c;
    }
    EXPECT_FALSE(cell_is(31, 5, 0x00));
    close_window();
    EXPECT_EQ(screen_copy(), before);
}

TEST_F(Windows, WindowsDrawWithTheCallersAttribute) {
    drv_attribute = 1;
    open_window(10, 5, 30, 9);
    EXPECT_TRUE(cell_is(20, 7, 0xFF));
    EXPECT_EQ(uint16_t(drv_attribute), 1);
    open_plain_window(0, 0, 3, 0);
    EXPECT_TRUE(cell_is(2, 0, 0xFF));
    close_plain_window();
    close_window();
    EXPECT_EQ(uint16_t(drv_attribute), 1);
}

TEST_F(Windows, PlainWindowAcrossTheBottomRow) {
    auto before = screen_copy();
    open_plain_window(0, 24, 79, 24);
    EXPECT_EQ(window_area_used, 1293);  // 13 + 80 x 16
    EXPECT_EQ(as_set(changed_cells(before, screen_copy())), cells_of(0, 24, 79, 24));
    for (int x = 0; x < 80; ++x) EXPECT_TRUE(cell_is(x, 24, 0x00));
    close_plain_window();
    EXPECT_EQ(window_area_used, 0);
    EXPECT_TRUE(window_top.is_null());
    EXPECT_EQ(screen_copy(), before);
}

TEST_F(Windows, NestedWindowsCloseStepByStep) {
    std::vector<std::vector<uint8_t>> screens{screen_copy()};
    std::vector<uint16_t> used{0};
    std::vector<FarPtr> tops{FarPtr{}};
    open_window(5, 3, 40, 12);
    screens.push_back(screen_copy()), used.push_back(window_area_used), tops.push_back(window_top);
    open_plain_window(0, 0, 79, 0);
    screens.push_back(screen_copy()), used.push_back(window_area_used), tops.push_back(window_top);
    open_window(20, 8, 60, 20);
    screens.push_back(screen_copy()), used.push_back(window_area_used), tops.push_back(window_top);

    EXPECT_EQ(used[1], 13 + 38 * 11 * 16);
    EXPECT_EQ(used[2], used[1] + 13 + 80 * 16);
    EXPECT_EQ(used[3], used[2] + 13 + 43 * 14 * 16);
    // Each record follows the image before it and points back at the previous one.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(tops[size_t(i)], window_save_area.advanced(used[size_t(i - 1)]));
        EXPECT_EQ(read_window_record(tops[size_t(i)]).previous, tops[size_t(i - 1)]);
    }

    close_window();
    EXPECT_EQ(screen_copy(), screens[2]);
    EXPECT_EQ(window_area_used, used[2]);
    EXPECT_EQ(window_top, tops[2]);
    close_plain_window();
    EXPECT_EQ(screen_copy(), screens[1]);
    EXPECT_EQ(window_area_used, used[1]);
    close_window();
    EXPECT_EQ(screen_copy(), screens[0]);
    EXPECT_EQ(window_area_used, 0);
    EXPECT_TRUE(window_top.is_null());

    // The space is reused: the same window opens at the same place again.
    open_window(5, 3, 40, 12);
    EXPECT_EQ(window_top, tops[1]);
    EXPECT_EQ(screen_copy(), screens[1]);
    close_window();
}

// States the program never reaches: refused or ignored, and nothing drawn.
TEST_F(Windows, WindowThatDoesNotFitIsRefused) {
    open_plain_window(0, 0, 79, 22);  // 13 + 1,840 x 16 = 29,453 bytes
    ASSERT_EQ(window_area_used, 29453);
    FarPtr top = window_top;
    auto before = screen_copy();

    testing::internal::CaptureStderr();
    open_plain_window(0, 23, 33, 23);  // 34 cells: 557 bytes, 547 are left
    open_window(0, 0, 200, 200);
    open_window(30, 5, 10, 9);  // corners the wrong way round
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(window_area_used, 29453);
    EXPECT_EQ(window_top, top);
    EXPECT_EQ(screen_copy(), before);
#ifndef NDEBUG
    EXPECT_NE(messages.find("does not fit"), std::string::npos) << messages;
#else
    EXPECT_EQ(messages, "");
#endif

    open_plain_window(0, 23, 32, 23);  // 33 cells: 541 bytes fit
    EXPECT_EQ(window_area_used, 29994);
    close_plain_window();
    close_plain_window();
    EXPECT_EQ(window_area_used, 0);
}

TEST_F(Windows, CornersBeyondTheRecordAreRefused) {
    // The area would hold it, but the 8-bit record could not give its size back.
    auto before = screen_copy();
    testing::internal::CaptureStderr();
    open_window(0, 0, 300, 1);
    open_plain_window(0, 256, 10, 256);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(window_area_used, 0);
    EXPECT_TRUE(window_top.is_null());
    EXPECT_EQ(screen_copy(), before);
}

TEST_F(Windows, CloseWithoutAnOpenWindowIsIgnored) {
    auto before = screen_copy();
    testing::internal::CaptureStderr();
    close_window();
    close_plain_window();
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(screen_copy(), before);
    EXPECT_EQ(window_area_used, 0);
    EXPECT_TRUE(window_top.is_null());
#ifndef NDEBUG
    EXPECT_NE(messages.find("close without an open window"), std::string::npos) << messages;
#endif
}

}  // namespace
