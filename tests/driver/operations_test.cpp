// The driver's operations through the real entry table of a loaded image.
#include <gtest/gtest.h>

#include "driver/driver.h"
#include "platform/far_memory.h"
#include "screen/driver_calls.h"
#include "screen/video_driver.h"
#include "support/machine.h"

class DriverOps : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        start_test_screen();
        // Something on every cell, so that a wrong copy shows.
        for (uint16_t row = 0; row <= last_row; ++row)
            for (uint16_t col = 0; col <= last_col; ++col) drv_put_char(col, row, uint16_t((col * 7 + row) % 128));
    }
    void TearDown() override { reset_machine(); }
    TempDir dir;
};

TEST_F(DriverOps, PutCharDrawsTheGlyphAndAttributeOneInverts) {
    drv_put_char(5, 3, 'A');
    for (int r = 0; r < 16; ++r) EXPECT_EQ(cell(5, 3)[size_t(r)], test_glyph_row('A', r));
    drv_attribute = 1;
    drv_put_char(5, 3, 'A');
    for (int r = 0; r < 16; ++r) EXPECT_EQ(cell(5, 3)[size_t(r)], uint8_t(~test_glyph_row('A', r)));
    drv_clear_region(6, 3, 6, 3);
    for (uint8_t b : cell(6, 3)) EXPECT_EQ(b, 0xFF);
    drv_attribute = 0;
    drv_put_char(7, 3, 200);  // beyond the line glyphs: blank
    for (uint8_t b : cell(7, 3)) EXPECT_EQ(b, 0);
}

TEST_F(DriverOps, SaveAndRestoreAreExactAlsoToAnotherPlace) {
    std::vector<uint8_t> before = screen_copy();
    FarPtr image = far_alloc(12 * 3 * 16);
    drv_save_region(10, 5, 21, 7, image);
    drv_clear_region(0, 0, last_col, last_row);
    drv_restore_region(10, 5, 21, 7, image);
    for (int y = 5; y <= 7; ++y)
        for (int x = 10; x <= 21; ++x) {
            auto c = cell(x, y);
            for (int r = 0; r < 16; ++r)
                ASSERT_EQ(c[size_t(r)], before[size_t((y * 16 + r) * 80 + x)]) << x << "," << y;
        }
    // The same image drawn at (40, 15): the cells move, nothing else changes.
    std::vector<uint8_t> moved_before = screen_copy();
    drv_restore_region(40, 15, 51, 17, image);
    std::vector<uint8_t> after = screen_copy();
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x)
            for (int r = 0; r < 16; ++r) {
                size_t at = size_t((y * 16 + r) * 80 + x);
                bool inside = x >= 40 && x <= 51 && y >= 15 && y <= 17;
                uint8_t want = inside ? before[size_t(((y - 10) * 16 + r) * 80 + (x - 30))] : moved_before[at];
                ASSERT_EQ(after[at], want) << x << "," << y;
            }
}

TEST_F(DriverOps, InvertTwiceAndCursorFlipsTwiceRestore) {
    std::vector<uint8_t> before = screen_copy();
    drv_invert_region(3, 4, 30, 9);
    EXPECT_NE(screen_copy(), before);
    drv_invert_region(3, 4, 30, 9);
    EXPECT_EQ(screen_copy(), before);
    drv_flip_english_cursor(8, 8);
    drv_flip_hangul_cursor(9, 8);
    EXPECT_NE(screen_copy(), before);
    drv_flip_english_cursor(8, 8);
    drv_flip_hangul_cursor(9, 8);
    EXPECT_EQ(screen_copy(), before);
}

TEST_F(DriverOps, ShadowsAndClearsTouchOnlyTheirCells) {
    std::vector<uint8_t> before = screen_copy();
    drv_shadow_right(31, 6, 31, 9);
    drv_shadow_bottom(11, 10, 31, 10);
    drv_shadow_corner(31, 5, 31, 5);
    std::vector<uint8_t> after = screen_copy();
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            bool shaded = (x == 31 && y >= 5 && y <= 9) || (y == 10 && x >= 11 && x <= 31);
            bool changed = false;
            for (int r = 0; r < 16; ++r) changed |= after[size_t((y * 16 + r) * 80 + x)] != before[size_t((y * 16 + r) * 80 + x)];
            EXPECT_EQ(changed, shaded) << x << "," << y;
        }
}

// Cells off the screen are skipped, and an image pointer outside memory draws nothing.
TEST_F(DriverOps, CallsBeyondTheScreenStayInside) {
    drv_put_char(80, 0, 'A');
    drv_put_hangul(79, 24, 0x81B5);
    drv_clear_region(70, 20, 300, 300);
    drv_invert_region(65535, 0, 65535, 0);
    FarPtr image = far_alloc(16 * 4);
    drv_save_region(79, 24, 80, 25, image);  // two of the four cells are off the screen
    const uint8_t* saved = far_bytes(image, 64);
    for (int i = 16; i < 64; ++i) EXPECT_EQ(saved[i], 0);
    drv_restore_region(0, 0, 79, 24, FarPtr{0xFFFF, 0xFFFF});
    // A rectangle of 65,536 x 65,536 cells needs 64 GiB: no image holds it, so nothing is
    // copied (its size must not wrap round to 0 and pass for an empty one).
    std::vector<uint8_t> before = screen_copy();
    drv_save_region(0, 0, 65535, 65535, image);
    drv_restore_region(0, 0, 65535, 65535, image);
    for (int i = 16; i < 64; ++i) EXPECT_EQ(saved[i], 0);
    EXPECT_EQ(screen_copy(), before);
}

// Rectangles that reach past the screen, up to the largest corners a call can give, change the
// cells on the screen and nothing else.
TEST_F(DriverOps, RectanglesPastTheScreenChangeOnlyItsCells) {
    std::vector<uint8_t> before = screen_copy();
    drv_clear_region(70, 20, 0xFFFF, 0xFFFF);
    drv_invert_region(0xFFF0, 0, 0xFFFF, 0xFFFF);
    drv_shadow_right(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
    std::vector<uint8_t> after = screen_copy();
    for (uint16_t row = 0; row <= last_row; ++row)
        for (uint16_t col = 0; col <= last_col; ++col) {
            bool cleared = col >= 70 && row >= 20;
            for (int r = 0; r < 16; ++r) {
                size_t at = (size_t(row) * 16 + size_t(r)) * (last_col + 1u) + col;
                EXPECT_EQ(after[at], cleared ? 0 : before[at]) << col << "," << row;
                if (HasFailure()) return;
            }
        }
    drv_clear_region(0, 0, 0xFFFF, 0xFFFF);
    drv_invert_region(0, 0, 0xFFFF, 0xFFFF);
    for (uint8_t b : screen_copy()) ASSERT_EQ(b, 0xFF);
}

// The cells each operation changed, as a back end that shows only those reads them: clipped
// to the screen, and a character drawn again as it was is no change.
TEST_F(DriverOps, ChangedCellsAreThoseThatLookDifferent) {
    Framebuffer& fb = screen();
    auto changed = [&]() {
        std::vector<std::string> rows;
        for (int row = 0; row < fb.rows(); ++row) {
            Framebuffer::Span s = fb.changed_columns(row);
            if (!s.empty()) rows.push_back(std::to_string(row) + ":" + std::to_string(s.first) + "-" + std::to_string(s.last));
        }
        fb.clear_changes();
        return rows;
    };
    changed();
    drv_put_char(5, 3, 'A');
    EXPECT_EQ(changed(), (std::vector<std::string>{"3:5-5"}));
    drv_put_char(5, 3, 'A');
    EXPECT_EQ(changed(), std::vector<std::string>{}) << "the same character again";
    drv_put_hangul(78, 4, 0x81B5);
    drv_put_char(2, 4, 'B');
    EXPECT_EQ(changed(), (std::vector<std::string>{"4:2-79"}));
    drv_invert_region(70, 23, 300, 300);
    EXPECT_EQ(changed(), (std::vector<std::string>{"23:70-79", "24:70-79"}));
    FarPtr image = far_alloc(3 * 2 * 16);
    drv_save_region(10, 5, 12, 6, image);
    EXPECT_EQ(changed(), std::vector<std::string>{}) << "saving draws nothing";
    drv_restore_region(10, 5, 12, 6, image);
    drv_flip_english_cursor(40, 10);
    EXPECT_EQ(changed(), (std::vector<std::string>{"5:10-12", "6:10-12", "10:40-40"}));
}
