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

    // Counts changes, so that a back end knows when to draw again.
    uint64_t generation() const { return generation_; }
    void touch() { ++generation_; }

private:
    uint16_t columns_, rows_;
    std::vector<uint8_t> bits_;
    uint64_t generation_ = 0;
};
