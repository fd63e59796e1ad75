/*
 * Keeps, for each screen cell, the code last drawn there and the pixels it left, so that text can
 * be named without recognising glyphs. drew() runs after the framebuffer has changed: it compares
 * the operation's name, updates the cells concerned and raises the generation of their rows.
 * Saving a region files its cells under a hash of the image bytes, and restoring looks them up by
 * the same hash. A lookup that fails leaves the cells unexplained rather than wrongly named.
 */
#include "driver/draw_record.h"

#include <algorithm>
#include <cstring>

namespace {

// Enough for every window of a deep dialog stack and both full lists of name pictures.
constexpr size_t KEPT_REGIONS = 512;

// The running hash is passed in and returned, so several buffers can be chained into one key.
uint64_t fnv(const uint8_t* p, size_t n, uint64_t h) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

}  // namespace

// Saved regions go too, and row generations start again from 0.
void DrawRecord::reset(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    cells_.assign(size_t(columns) * size_t(rows), Cell{});
    row_generation_.assign(size_t(rows), 0);
    saved_.clear();
    saved_order_.clear();
}

// The dimensions are hashed before the pixels, so equal bytes in a 2 by 3 and a 3 by 2 region get
// different keys.
uint64_t DrawRecord::image_key(uint16_t width, uint16_t height, const uint8_t* image, uint32_t size) {
    uint8_t dims[4] = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)};
    return fnv(image, size, fnv(dims, 4, 1469598103934665603ull));
}

// Copies a record into the rectangle (cells off the screen are skipped), or clears it.
void DrawRecord::set_rect(int x1, int y1, int x2, int y2, const Cell* source) {
    if (!source) {  // a clear: only the part on the screen matters (the rectangle may be huge)
        x2 = std::min(x2, columns_ - 1);
        y2 = std::min(y2, rows_ - 1);
    }
    // With a source the bounds stay unclamped, because source must advance for off-screen cells as
    // well to stay in step with the rectangle.
    for (int y = y1; y <= y2; ++y) {
        bool any = false;
        for (int x = x1; x <= x2; ++x) {
            Cell c = source ? *source++ : Cell{};
            if (!on_screen(x, y)) continue;
            cell(x, y) = c;
            any = true;
        }
        if (any) touch(y);
    }
}

// The pixels are copied from fb, so the call must already have taken effect there. A change of
// geometry drops the whole record first.
void DrawRecord::drew(const DrawCall& call, const Framebuffer& fb) {
    if (columns_ != fb.columns() || rows_ != fb.rows()) reset(fb.columns(), fb.rows());
    const std::string_view op = call.operation;
    auto take_pixels = [&](int col, int row, Cell& c) {
        for (int r = 0; r < 16; ++r) c.pixels[size_t(r)] = fb.cell_byte(col, row, r);
    };
    if (op == "drv_put_char") {
        if (!on_screen(call.a, call.b)) return;
        Cell& c = cell(call.a, call.b);
        c = Cell{Kind::single, call.inverse, uint16_t(call.c & 0xFF), {}};
        take_pixels(call.a, call.b, c);
        touch(call.b);
    } else if (op == "drv_put_hangul") {
        // Each half is checked by itself: at column 79 of 80 the left half is recorded and the
        // right one skipped.
        for (int half = 0; half < 2; ++half) {
            int col = call.a + half;
            if (!on_screen(col, call.b)) continue;
            Cell& c = cell(col, call.b);
            c = Cell{half ? Kind::right : Kind::left, call.inverse, call.c, {}};
            take_pixels(col, call.b, c);
        }
        if (on_screen(call.a, call.b) || on_screen(call.a + 1, call.b)) touch(call.b);
    } else if (op == "drv_clear_screen") {
        set_rect(0, 0, columns_ - 1, rows_ - 1, nullptr);
    } else if (op == "drv_clear_region") {
        set_rect(call.a, call.b, call.c, call.d, nullptr);
    } else if (op == "drv_save_region") {
        if (!call.image || call.c < call.a || call.d < call.b) return;
        uint16_t w = uint16_t(call.c - call.a + 1), h = uint16_t(call.d - call.b + 1);
        // Only regions that fit the screen are worth keeping; a larger one is never drawn back whole.
        if (w > columns_ || h > rows_) return;
        Saved s{w, h, {}};
        s.cells.reserve(size_t(w) * h);
        // Off-screen cells are stored blank, so the record holds exactly w * h cells in row order,
        // as set_rect reads them: columns 2-4 of rows 1-2 give 6.
        for (int y = call.b; y <= call.d; ++y)
            for (int x = call.a; x <= call.c; ++x) s.cells.push_back(on_screen(x, y) ? cell(x, y) : Cell{});
        uint64_t key = image_key(w, h, call.image, call.image_size);
        // A key saved again gets the new cells but keeps its place in the queue, so saved_order_
        // holds each key once.
        if (saved_.find(key) == saved_.end()) {
            saved_order_.push_back(key);
            if (saved_order_.size() > KEPT_REGIONS) {
                saved_.erase(saved_order_.front());
                saved_order_.pop_front();
            }
        }
        saved_[key] = std::move(s);
    } else if (op == "drv_restore_region") {
        if (call.c < call.a || call.d < call.b) return;
        uint16_t w = uint16_t(call.c - call.a + 1), h = uint16_t(call.d - call.b + 1);
        const Saved* s = nullptr;
        if (call.image && w <= columns_ && h <= rows_) {
            auto it = saved_.find(image_key(w, h, call.image, call.image_size));
            if (it != saved_.end() && it->second.width == w && it->second.height == h) s = &it->second;
        }
        // Without a matching record the rectangle is cleared, since the old codes no longer
        // describe the pixels just drawn.
        set_rect(call.a, call.b, call.c, call.d, s ? s->cells.data() : nullptr);
    } else if (op == "drv_invert_region" || op == "drv_flip_english_cursor" || op == "drv_flip_hangul_cursor" ||
               op == "drv_shadow_right" || op == "drv_shadow_bottom" || op == "drv_shadow_corner") {
        // The pixels change, the record stays: the reader compares them with what was drawn.
        int x2 = op == "drv_flip_english_cursor" || op == "drv_flip_hangul_cursor" ? call.a : call.c;
        // The cursor operations touch only the row of their position; the others run to the corner
        // in c and d.
        int y2 = op == "drv_flip_english_cursor" || op == "drv_flip_hangul_cursor" ? call.b : call.d;
        for (int y = call.b; y <= y2 && y < rows_; ++y)
            if (y >= 0 && call.a <= x2) touch(y);
    }
}
