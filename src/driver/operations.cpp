#include "driver/operations.h"

#include <algorithm>
#include <cstring>

namespace {

// The English-mode cursor is a two-pixel underline, the Hangul-mode one a whole block, so the
// user sees at a glance which input mode a field is in.
constexpr int UNDERLINE_FIRST_ROW = 14;

// Shadows are a half-tone, visible on light and dark cells alike.
constexpr uint8_t SHADOW_EVEN = 0xAA, SHADOW_ODD = 0x55;

// The part of a rectangle that lies on the screen, inclusive; empty when x1 > x2 or y1 > y2.
// A call may name corners up to 65,535: visiting every cell of such a rectangle took seconds.
struct Clip {
    int x1, y1, x2, y2;
    bool empty() const { return x1 > x2 || y1 > y2; }
};

Clip clip(const Framebuffer& fb, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    return Clip{x1, y1, std::min(int(x2), fb.columns() - 1), std::min(int(y2), fb.rows() - 1)};
}

// Calls f(pointer to pixel row 0 of the cell, stride between its pixel rows) for every cell of
// the rectangle that lies on the screen, and marks those cells changed.
template <class F>
void for_cells(DrawContext& c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, F f) {
    Clip k = clip(c.fb, x1, y1, x2, y2);
    if (k.empty()) return;
    const size_t stride = c.fb.columns();
    for (int y = k.y1; y <= k.y2; ++y) {
        uint8_t* row = &c.fb.cell_byte(k.x1, y, 0);
        for (int x = k.x1; x <= k.x2; ++x) f(row++, stride);
    }
    c.fb.touch(k.x1, k.y1, k.x2, k.y2);
}

// Draws a cell; only a cell that looks different afterwards counts as changed, so that text
// drawn again as it was (the information rows on every key) costs a back end nothing.
void put_cell(DrawContext& c, int col, int row, const uint8_t rows[16]) {
    if (!c.fb.contains(col, row)) return;
    const uint8_t mask = c.inverse ? 0xFF : 0x00;
    const size_t stride = c.fb.columns();
    uint8_t* out = &c.fb.cell_byte(col, row, 0);
    uint8_t differ = 0;
    for (int r = 0; r < 16; ++r, out += stride) {
        uint8_t v = rows[r] ^ mask;
        differ |= uint8_t(*out ^ v);
        *out = v;
    }
    if (differ) c.fb.touch(col, row, col, row);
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
    if (!c.fb.contains(col, row)) return;
    uint8_t rows[16];
    single_byte_glyph(c.fonts, uint8_t(code), rows);
    put_cell(c, col, row, rows);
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
}

void op_flip_english_cursor(DrawContext& c, uint16_t col, uint16_t row) {
    if (!c.fb.contains(col, row)) return;
    for (int r = UNDERLINE_FIRST_ROW; r < 16; ++r) c.fb.cell_byte(col, row, r) ^= 0xFF;
    c.fb.touch(col, row, col, row);
}

void op_flip_hangul_cursor(DrawContext& c, uint16_t col, uint16_t row) {
    if (!c.fb.contains(col, row)) return;
    for (int r = 0; r < 16; ++r) c.fb.cell_byte(col, row, r) ^= 0xFF;
    c.fb.touch(col, row, col, row);
}

void op_save_region(DrawContext& c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint8_t* image) {
    if (x2 < x1 || y2 < y1) return;
    const Framebuffer& fb = c.fb;
    const size_t stride = fb.columns();
    for (int y = y1; y <= int(y2); ++y) {
        for (int x = x1; x <= int(x2); ++x, image += 16) {
            if (!fb.contains(x, y)) {
                std::memset(image, 0, 16);
                continue;
            }
            const uint8_t* in = fb.pixel_row(y * 16) + x;
            for (int r = 0; r < 16; ++r, in += stride) image[r] = *in;
        }
    }
}

void op_restore_region(DrawContext& c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, const uint8_t* image) {
    if (x2 < x1 || y2 < y1) return;
    Clip k = clip(c.fb, x1, y1, x2, y2);
    if (k.empty()) return;
    // The image holds every cell of the rectangle, those off the screen too.
    const size_t image_row = (size_t(x2) - x1 + 1) * 16;
    const size_t stride = c.fb.columns();
    for (int y = k.y1; y <= k.y2; ++y) {
        const uint8_t* in = image + size_t(y - y1) * image_row;
        uint8_t* row = &c.fb.cell_byte(k.x1, y, 0);
        for (int x = k.x1; x <= k.x2; ++x, in += 16, ++row) {
            uint8_t* out = row;
            for (int r = 0; r < 16; ++r, out += stride) *out = in[r];
        }
    }
    c.fb.touch(k.x1, k.y1, k.x2, k.y2);
}

void op_invert_region(DrawContext& c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    for_cells(c, x1, y1, x2, y2, [](uint8_t* cell, size_t stride) {
        for (int r = 0; r < 16; ++r, cell += stride) *cell ^= 0xFF;
    });
}

void op_clear_region(DrawContext& c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    const uint8_t blank = c.inverse ? 0xFF : 0x00;
    for_cells(c, x1, y1, x2, y2, [blank](uint8_t* cell, size_t stride) {
        for (int r = 0; r < 16; ++r, cell += stride) *cell = blank;
    });
}

void op_shadow_region(DrawContext& c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    for_cells(c, x1, y1, x2, y2, [](uint8_t* cell, size_t stride) {
        for (int r = 0; r < 16; ++r, cell += stride) *cell = (r & 1) ? SHADOW_ODD : SHADOW_EVEN;
    });
}
