// The driver's own account of what it drew in each cell: the code of the character and the
// pixels it left there. The screen holds only pixels, and different characters can look the
// same (ㅣ and |, a blank symbol and a space); with this record the terminal's text mode names
// every cell by what was drawn, and falls back to recognising pixels only where the record
// does not explain them (a picture read from the library, a cell changed since).
//
// Saved regions keep their cells' records, found again by the image's contents when the same
// image is drawn back, wherever it goes: a closing window gives back the names of what it
// covered, and a name picture made in this run keeps its text.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "driver/backend.h"
#include "driver/framebuffer.h"

class DrawRecord {
public:
    enum class Kind : uint8_t { none, single, left, right };
    struct Cell {
        Kind kind = Kind::none;
        bool inverse = false;      // drawn with attribute 1
        uint16_t code = 0;         // single-byte code, or the two-byte code (first byte low)
        std::array<uint8_t, 16> pixels{};  // the cell as drawn
    };

    // Takes the screen's geometry; every cell starts unexplained.
    void reset(int columns, int rows);
    // After a drawing call on fb (the call's effect is already in fb).
    void drew(const DrawCall& call, const Framebuffer& fb);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    const Cell& at(int col, int row) const { return cells_[size_t(row) * size_t(columns_) + size_t(col)]; }
    // Counts the changes of the record's row, so that a reader knows when to look again.
    uint64_t row_generation(int row) const { return row_generation_[size_t(row)]; }

private:
    Cell& cell(int col, int row) { return cells_[size_t(row) * size_t(columns_) + size_t(col)]; }
    bool on_screen(int col, int row) const { return col >= 0 && row >= 0 && col < columns_ && row < rows_; }
    void touch(int row) { ++row_generation_[size_t(row)]; }
    void set_rect(int x1, int y1, int x2, int y2, const Cell* source);
    static uint64_t image_key(uint16_t width, uint16_t height, const uint8_t* image, uint32_t size);

    int columns_ = 0, rows_ = 0;
    std::vector<Cell> cells_;
    std::vector<uint64_t> row_generation_;
    // Records of saved regions by image contents, oldest first out.
    struct Saved {
        uint16_t width = 0, height = 0;
        std::vector<Cell> cells;
    };
    std::unordered_map<uint64_t, Saved> saved_;
    std::deque<uint64_t> saved_order_;
};
