// The driver's operations as the program calls them: each goes through the entry table of the
// loaded image. drv_attribute is the attribute word inside the image.
#pragma once

#include <cstdint>

#include "platform/far_memory.h"

void drv_init_screen();
void drv_restore_screen();
void drv_clear_screen();
void drv_put_char(uint16_t col, uint16_t row, uint16_t code);
void drv_put_hangul(uint16_t col, uint16_t row, uint16_t code);
void drv_flip_english_cursor(uint16_t col, uint16_t row);
void drv_flip_hangul_cursor(uint16_t col, uint16_t row);
void drv_save_region(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, FarPtr image);
void drv_restore_region(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, FarPtr image);
void drv_invert_region(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
void drv_clear_region(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
void drv_shadow_right(uint16_t x, uint16_t y1, uint16_t x2, uint16_t y2);
void drv_shadow_bottom(uint16_t x1, uint16_t y, uint16_t x2, uint16_t y2);
void drv_shadow_corner(uint16_t x, uint16_t y, uint16_t x2, uint16_t y2);

// Reads and writes the word at offset 0x106 of the image: drv_attribute = 1; uint16_t a = drv_attribute;
// It holds nothing itself: the word lives in the image.
struct DriverAttribute {
    const DriverAttribute& operator=(uint16_t value) const;
    operator uint16_t() const;
};
inline constexpr DriverAttribute drv_attribute{};
