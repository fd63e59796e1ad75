// The driver's screen: a 1-bit framebuffer of (columns x 8) x (rows x 16) pixels, one byte per
// eight pixels, high bit leftmost. A cell is 16 such bytes, one per pixel row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Framebuffer {
public:
    Framebuffer(uint16_t columns, uint16_t rows);

    uint16_t columns() const { return columns_; }
    uint16_t rows() const { return rows_; }
    int width() const { return columns_ * 8; }
    int height() const { return rows_ * 16; }
    bool contains(int col, int row) const { return col >= 0 && row >= 0 && col < columns_ && row < rows_; }

    // Pixel row r (0-15) of cell (col, row); the cell must be on the screen.
    uint8_t& cell_byte(int col, int row, int r) { return bits_[size_t(row * 16 + r) * columns_ + col]; }
    uint8_t cell_byte(int col, int row, int r) const { return bits_[size_t(row * 16 + r) * columns_ + col]; }
    bool pixel(int x, int y) const { return (bits_[size_t(y) * columns_ + x / 8] >> (7 - x % 8)) & 1; }
    // One row of pixels, columns() bytes.
    const uint8_t* pixel_row(int y) const { return &bits_[size_t(y) * columns_]; }
    uint8_t* pixel_row(int y) { return &bits_[size_t(y) * columns_]; }

    // Counts changes, so that a back end knows when to draw again.
    uint64_t generation() const { return generation_; }
    // Something changed somewhere: the whole screen counts as changed.
    void touch();
    // The cells col1 ... col2 of rows row1 ... row2 (inclusive, clipped to the screen) changed.
    void touch(int col1, int row1, int col2, int row2) {
        ++generation_;
        if (col1 < 0) col1 = 0;
        if (row1 < 0) row1 = 0;
        if (col2 >= columns_) col2 = columns_ - 1;
        if (row2 >= rows_) row2 = rows_ - 1;
        for (int row = row1; row <= row2 && col1 <= col2; ++row) {
            Span& s = changed_[size_t(row)];
            if (s.empty()) {
                s = Span{uint16_t(col1), uint16_t(col2)};
            } else {
                if (col1 < s.first) s.first = uint16_t(col1);
                if (col2 > s.last) s.last = uint16_t(col2);
            }
        }
    }

    // The columns of a text row changed since the last clear_changes, so that a back end can
    // show only those; first > last when none did.
    struct Span {
        uint16_t first, last;
        bool empty() const { return first > last; }
    };
    Span changed_columns(int row) const { return changed_[size_t(row)]; }
    void clear_changes();

private:
    uint16_t columns_, rows_;
    std::vector<uint8_t> bits_;
    std::vector<Span> changed_;
    uint64_t generation_ = 0;
};
