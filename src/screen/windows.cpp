#include "screen/windows.h"

#include <cstdio>

#include "screen/driver_calls.h"
#include "screen/text.h"

constinit WindowsState windows_state;

namespace {

// Neither state happens in the program: every window it opens fits, and every close has its
// open. A debug build says so when it does happen.
void report_misuse([[maybe_unused]] const char* what) {
#ifndef NDEBUG
    std::fprintf(stderr, "vekfont: %s\n", what);
#endif
}

// Saved image size of a rectangle, in the 16-bit arithmetic the close repeats.
uint16_t image_bytes(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    return uint16_t(uint16_t(x2 - x1 + 1) * uint16_t(y2 - y1 + 1) * 16u);
}

// Pushes a record for a window whose saved rectangle is (x1, y1)-(x2, y2) and returns where
// its image goes, or a null pointer when the window does not fit (nothing changes then).
FarPtr push_record(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom, uint16_t x2, uint16_t y2) {
    // The true size, without 16-bit wrap: corners given the wrong way round make it huge.
    uint32_t cells = (uint32_t(uint16_t(x2 - left)) + 1) * (uint32_t(uint16_t(y2 - top)) + 1);
    uint32_t needed = WINDOW_RECORD_SIZE + cells * 16;
    // The record keeps 8-bit corners; larger ones would not give the same size back on close.
    bool corners_fit = left <= 0xFF && top <= 0xFF && right <= 0xFF && bottom <= 0xFF;
    if (window_save_area.is_null() || !corners_fit || uint32_t(window_area_used) + needed > WINDOW_SAVE_AREA_SIZE) {
        report_misuse("window does not fit in the window save area; not opened");
        return FarPtr{};
    }
    FarPtr record = window_save_area.advanced(window_area_used);
    window_area_used = uint16_t(window_area_used + WINDOW_RECORD_SIZE);
    FarPtr image = window_save_area.advanced(window_area_used);
    uint8_t* bytes = far_bytes(record, WINDOW_RECORD_SIZE);
    far_write_ptr(record.advanced(WINDOW_RECORD_PREVIOUS), window_top);
    far_write_ptr(record.advanced(WINDOW_RECORD_IMAGE), image);
    bytes[WINDOW_RECORD_LEFT] = uint8_t(left);
    bytes[WINDOW_RECORD_TOP] = uint8_t(top);
    bytes[WINDOW_RECORD_RIGHT] = uint8_t(right);
    bytes[WINDOW_RECORD_BOTTOM] = uint8_t(bottom);
    bytes[WINDOW_RECORD_RESERVED] = 0;
    window_top = record;
    window_area_used = uint16_t(window_area_used + image_bytes(left, top, x2, y2));
    return image;
}

// Restores the newest window; extra_cols and extra_rows say how far the saved rectangle
// reaches beyond the window's corners.
void pop_record(uint16_t extra_cols, uint16_t extra_rows) {
    if (window_top.is_null()) {
        report_misuse("close without an open window; ignored");
        return;
    }
    WindowRecord r = read_window_record(window_top);
    uint16_t x2 = uint16_t(r.right + extra_cols), y2 = uint16_t(r.bottom + extra_rows);
    drv_restore_region(r.left, r.top, x2, y2, r.image);
    window_area_used = uint16_t(window_area_used - image_bytes(r.left, r.top, x2, y2) - WINDOW_RECORD_SIZE);
    window_top = r.previous;
}

}  // namespace

WindowRecord read_window_record(FarPtr p) {
    WindowRecord r;
    const uint8_t* bytes = far_bytes(p, WINDOW_RECORD_SIZE);
    if (!bytes) return r;
    r.previous = far_read_ptr(p.advanced(WINDOW_RECORD_PREVIOUS));
    r.image = far_read_ptr(p.advanced(WINDOW_RECORD_IMAGE));
    r.left = bytes[WINDOW_RECORD_LEFT];
    r.top = bytes[WINDOW_RECORD_TOP];
    r.right = bytes[WINDOW_RECORD_RIGHT];
    r.bottom = bytes[WINDOW_RECORD_BOTTOM];
    r.reserved = bytes[WINDOW_RECORD_RESERVED];
    return r;
}

void open_window(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
    // Two columns right of the frame and one row below it are saved too: room for the shadow.
    uint16_t x2 = uint16_t(right + 2), y2 = uint16_t(bottom + 1);
    FarPtr image = push_record(left, top, right, bottom, x2, y2);
    if (image.is_null()) return;
    drv_save_region(left, top, x2, y2, image);
    draw_frame(left, top, right, bottom);
    drv_clear_region(uint16_t(left + 1), uint16_t(top + 1), uint16_t(right - 1), uint16_t(bottom - 1));
    drv_shadow_right(uint16_t(right + 1), uint16_t(top + 1), uint16_t(right + 1), bottom);
    drv_shadow_bottom(uint16_t(left + 1), uint16_t(bottom + 1), uint16_t(right + 1), uint16_t(bottom + 1));
    drv_shadow_corner(uint16_t(right + 1), top, uint16_t(right + 1), top);
}

void open_plain_window(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
    FarPtr image = push_record(left, top, right, bottom, right, bottom);
    if (image.is_null()) return;
    drv_save_region(left, top, right, bottom, image);
    drv_clear_region(left, top, right, bottom);
}

void close_window() { pop_record(2, 1); }

void close_plain_window() { pop_record(0, 0); }
