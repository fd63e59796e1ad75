/*
 * Turns each drv_ function into a numbered slot and arguments, which call packs into DriverArgs
 * and dispatches through the entry stored for that slot. drv_attribute bypasses the table and
 * accesses its word in the image directly. load_video_driver fills in both the entries and the
 * attribute pointer, so it must have succeeded before anything here is used.
 */
#include "screen/driver_calls.h"

#include "driver/driver.h"
#include "screen/video_driver.h"

namespace {

// Indexes into video_driver.entries, which follows the image's own table, so the values cannot be
// renumbered; 8 and 9 are not called from here.
enum Slot {
    INIT_SCREEN = 1,
    RESTORE_SCREEN = 2,
    CLEAR_SCREEN = 3,
    PUT_CHAR = 4,
    PUT_HANGUL = 5,
    FLIP_ENGLISH_CURSOR = 6,
    FLIP_HANGUL_CURSOR = 7,
    SAVE_REGION = 10,
    RESTORE_REGION = 11,
    INVERT_REGION = 12,
    CLEAR_REGION = 13,
    SHADOW_RIGHT = 14,
    SHADOW_BOTTOM = 15,
    SHADOW_CORNER = 16,
};

// Arguments an operation does not take go as zero: drv_put_char(5, 2, 65) sends a = 5, b = 2, c =
// 65, d = 0.
void call(Slot slot, uint16_t a = 0, uint16_t b = 0, uint16_t c = 0, uint16_t d = 0, FarPtr image = {}) {
    driver_dispatch(video_driver.entries[slot], DriverArgs{a, b, c, d, image});
}

}  // namespace

// Const because only the image changes, which lets the constexpr drv_attribute be assigned.
const DriverAttribute& DriverAttribute::operator=(uint16_t value) const {
    far_write16(video_driver.attribute, value);
    return *this;
}

DriverAttribute::operator uint16_t() const { return far_read16(video_driver.attribute); }

void drv_init_screen() { call(INIT_SCREEN); }
void drv_restore_screen() { call(RESTORE_SCREEN); }
void drv_clear_screen() { call(CLEAR_SCREEN); }
void drv_put_char(uint16_t col, uint16_t row, uint16_t code) { call(PUT_CHAR, col, row, code); }
void drv_put_hangul(uint16_t col, uint16_t row, uint16_t code) { call(PUT_HANGUL, col, row, code); }
void drv_flip_english_cursor(uint16_t col, uint16_t row) { call(FLIP_ENGLISH_CURSOR, col, row); }
void drv_flip_hangul_cursor(uint16_t col, uint16_t row) { call(FLIP_HANGUL_CURSOR, col, row); }
void drv_save_region(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, FarPtr image) {
    call(SAVE_REGION, x1, y1, x2, y2, image);
}
void drv_restore_region(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, FarPtr image) {
    call(RESTORE_REGION, x1, y1, x2, y2, image);
}
void drv_invert_region(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) { call(INVERT_REGION, x1, y1, x2, y2); }
void drv_clear_region(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) { call(CLEAR_REGION, x1, y1, x2, y2); }
void drv_shadow_right(uint16_t x, uint16_t y1, uint16_t x2, uint16_t y2) { call(SHADOW_RIGHT, x, y1, x2, y2); }
void drv_shadow_bottom(uint16_t x1, uint16_t y, uint16_t x2, uint16_t y2) { call(SHADOW_BOTTOM, x1, y, x2, y2); }
void drv_shadow_corner(uint16_t x, uint16_t y, uint16_t x2, uint16_t y2) { call(SHADOW_CORNER, x, y, x2, y2); }
