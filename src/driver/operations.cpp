#include "driver/operations.h"

#include <algorithm>
#include <cstring>

namespace {

// The English-mode cursor is a two-pixel underline, the Hangul-mode one a whole block, so the
// user sees at a glance which input mode a field is in.
constexpr int UNDERLINE_FIRST_ROW = 14;

// Shadows are a half-tone, visible on light and dark cells alike.
constexpr uint8_t SHADOW_EVEN = 0xAA, SHADOW_ODD = 0x55;

// The cells of the rectangle that lie on the screen. The corners are clipped first: a call
// may name corners up to 65,535, and visiting every cell of such a rectangle took seconds.
template <class F>
void for_cells(DrawContext& c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, F f) {
    int last_x = std::min(int(x2), c.fb.columns() - 1), last_y = std::min(int(y2), c.fb.rows() - 1);
    for (int y = y1; y <= last_y; ++y)
        for (int x = x1; x <= last_x; ++x) f(x, y);
}

void put_cell(DrawContext& c, int col, int row, const uint8_t rows[16]) {
    if (!c.fb.contains(col, row)) return;
    uint8_t mask = c.inverse ? 0xFF : 0x00;
    for (int r = 0; r < 16; ++r) c.fb.cell_byte(col, row, r) = rows[r] ^ mask;
}

}  // namespace

uint32_t region_image_size(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    if (x2 < x1 || y2 < y1) return 0;
    // Up to 65,536 x 65,536 cells: counted in 64 bits, so that no rectangle wraps round to a
    // small image; one too large for 32 bits fits no memory and is refused by its caller.
    uint64_t size = (uint64_t(x2) - x1 + 1) * (uint64_t(y2) - y1 + 1) * 16;
    return size > UINT32_MAX ? UINT32_MAX : uint32_t(size);
}

void op_clear_screen(DrawContext& c) {
    op_clear_region(c, 0, 0, uint16_t(c.fb.columns() - 1), uint16_t(c.fb.rows() - 1));
}

void op_put_char(DrawContext& c, uint16_t col, uint16_t row, uint16_t code) {
    uint8_t rows[16];
    single_byte_glyph(c.fonts, uint8_t(code), rows);
    put_cell(c, col, row, rows);
    c.fb.touch();
}

void op_put_hangul(DrawContext& c, uint16_t col, uint16_t row, uint16_t code) {
    uint8_t glyph[32], left[16], right[16];
    two_byte_glyph(c.fonts, code, glyph);
    for (int r = 0; r < 16; ++r) {
        left[r] = glyph[2 * r];
        right[r] = glyph[2 * r + 1];
    }
    put_cell(c, col, row, left);
    put_cell(c, col + 1, row, right);
    c.fb.touch();
}

void op_flip_english_cursor(DrawContext& c, uint16_t col, uint16_t row) {
    if (!c.fb.contains(col, row)) return;
    for (int r = UNDERLINE_FIRST_ROW; r < 16; ++r) c.fb.cell_byte(col, row, r) ^= 0xFF;
    c.fb.touch();
}

void op_flip_hangul_cursor(DrawContext& c, uint16_t col, uint16_t row) {
    if (!c.fb.contains(col, row)) return;
    for (int r = 0; r < 16; ++r) c.fb.cell_byte(col, row, r) ^= 0xFF;
    c.fb.touch();
}

void op_save_region(DrawContext& c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint8_t* image) {
    if (x2 < x1 || y2 < y1) return;
    for (int y = y1; y <= int(y2); ++y)
        for (int x = x1; x <= int(x2); ++x) {
            for (int r = 0; r < 16; ++r) *image++ = c.fb.contains(x, y) ? c.fb.cell_byte(x, y, r) : 0;
        }
}

void op_restore_region(DrawContext& c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, const uint8_t* image) {
    if (x2 < x1 || y2 < y1) return;
    for (int y = y1; y <= int(y2); ++y)
        for (int x = x1; x <= int(x2); ++x) {
            if (c.fb.contains(x, y))
                for (int r = 0; r < 16; ++r) c.fb.cell_byte(x, y, r) = image[r];
            image += 16;
        }
    c.fb.touch();
}

void op_invert_region(DrawContext& c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    for_cells(c, x1, y1, x2, y2, [&](int x, int y) {
        for (int r = 0; r < 16; ++r) c.fb.cell_byte(x, y, r) ^= 0xFF;
    });
    c.fb.touch();
}

void op_clear_region(DrawContext& c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    uint8_t blank = c.inverse ? 0xFF : 0x00;
    for_cells(c, x1, y1, x2, y2, [&](int x, int y) {
        for (int r = 0; r < 16; ++r) c.fb.cell_byte(x, y, r) = blank;
    });
    c.fb.touch();
}

void op_shadow_region(DrawContext& c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    for_cells(c, x1, y1, x2, y2, [&](int x, int y) {
        for (int r = 0; r < 16; ++r) c.fb.cell_byte(x, y, r) = (r & 1) ? SHADOW_ODD : SHADOW_EVEN;
    });
    c.fb.touch();
}
