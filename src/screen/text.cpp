/*
 * Draws text and boxes cell by cell through the driver calls. put_text_centered cuts and places
 * its line, then leaves the drawing to put_text.
 */
#include "screen/text.h"

#include "screen/driver_calls.h"
#include "screen/video_driver.h"

namespace {

constexpr int MAX_TEXT = 256;

enum : uint16_t {
    FRAME_TOP_LEFT = 128, FRAME_TOP = 129, FRAME_TOP_RIGHT = 130, FRAME_LEFT = 131,
    FRAME_RIGHT = 133, FRAME_BOTTOM_LEFT = 134, FRAME_BOTTOM = 135, FRAME_BOTTOM_RIGHT = 136,
};

}  // namespace

void put_text(uint16_t col, uint16_t row, const char* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int n = 0;
    while (n < MAX_TEXT && bytes[n] != 0) ++n;
    // A text without a NUL in its first 256 bytes lies outside the data model: draw nothing.
    if (n == MAX_TEXT) return;
    uint16_t column = col;
    for (int i = 0; i < n;) {
        if (bytes[i] < 0x80) {
            drv_put_char(column, row, bytes[i]);
            column = uint16_t(column + 1);
            i += 1;
        } else {
            // The first byte goes in the low half: bytes DB A1 become 0xA1DB. A lone lead byte at
            // the end pairs with the NUL, and the loop ends.
            drv_put_hangul(column, row, uint16_t(bytes[i] | (bytes[i + 1] << 8)));
            column = uint16_t(column + 2);
            i += 2;
        }
    }
}

void put_text_centered(uint16_t row, char* text) {
    uint16_t n = 0;
    // Read as unsigned, since a signed byte from 0x80 up would be negative and pass for a control
    // character.
    for (auto* p = reinterpret_cast<unsigned char*>(text); *p; ++p, ++n) {
        if (*p < 32) {
            *p = 0;
            break;
        }
    }
    // With center_col 39, five bytes start at 39 + 1 - 3 = 37 and fill columns 37 to 41.
    put_text(uint16_t(center_col + 1 - (n + 1) / 2), row, text);
}

void draw_frame(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
    // The edges leave out the corner cells, which are drawn last.
    for (uint16_t x = uint16_t(left + 1); x < right; ++x) {
        drv_put_char(x, top, FRAME_TOP);
        drv_put_char(x, bottom, FRAME_BOTTOM);
    }
    for (uint16_t y = uint16_t(top + 1); y < bottom; ++y) {
        drv_put_char(left, y, FRAME_LEFT);
        drv_put_char(right, y, FRAME_RIGHT);
    }
    drv_put_char(left, top, FRAME_TOP_LEFT);
    drv_put_char(right, top, FRAME_TOP_RIGHT);
    drv_put_char(left, bottom, FRAME_BOTTOM_LEFT);
    drv_put_char(right, bottom, FRAME_BOTTOM_RIGHT);
}
