// The driver's operations on its framebuffer. Each takes its cells inclusive; cells off the
// screen are skipped (a saved image holds blank cells for them), so no call can draw outside.
#pragma once

#include <cstdint>

#include "driver/framebuffer.h"
#include "driver/glyphs.h"

struct DrawContext {
    Framebuffer& fb;
    FontBuffers fonts;
    bool inverse;  // attribute 1: glyphs and blanks drawn inverted
};

void op_clear_screen(DrawContext& c);
void op_put_char(DrawContext& c, uint16_t col, uint16_t row, uint16_t code);
void op_put_hangul(DrawContext& c, uint16_t col, uint16_t row, uint16_t code);
void op_flip_english_cursor(DrawContext& c, uint16_t col, uint16_t row);
void op_flip_hangul_cursor(DrawContext& c, uint16_t col, uint16_t row);
// Image size (x2 - x1 + 1) x (y2 - y1 + 1) x 16 bytes, cells left to right, top to bottom.
void op_save_region(DrawContext& c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint8_t* image);
void op_restore_region(DrawContext& c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, const uint8_t* image);
void op_invert_region(DrawContext& c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
void op_clear_region(DrawContext& c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
void op_shadow_region(DrawContext& c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);

// Bytes an image of the rectangle takes, 0 for an empty rectangle, UINT32_MAX for one whose
// size does not fit 32 bits.
uint32_t region_image_size(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
