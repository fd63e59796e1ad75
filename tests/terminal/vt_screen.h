// A small model of a terminal's text screen for the pseudo-terminal tests: it takes the bytes
// the program writes (cursor moves, clears, SGR, UTF-8 text, wide characters, automatic wrap
// and scrolling at the edges) and keeps which character stands in which column. Graphics
// (sixel, kitty) and queries are skipped over; the alternate screen is one screen.
#pragma once

#include <string>
#include <vector>

class VtScreen {
public:
    VtScreen(int columns, int rows, int ambiguous_columns = 1);
    void feed(const std::string& bytes);
    void resize(int columns, int rows);

    struct Cell {
        std::string ch = " ";  // "" for the right half of a wide character
        bool reverse = false;
    };
    const Cell& at(int col, int row) const { return cells_[size_t(row) * size_t(columns_) + size_t(col)]; }
    // The row's text, the right halves of wide characters left out.
    std::string row_text(int row) const;
    std::string text() const;
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // How often the screen scrolled (a picture or text that ran past the bottom).
    int scrolls() const { return scrolls_; }

private:
    Cell& cell(int col, int row) { return cells_[size_t(row) * size_t(columns_) + size_t(col)]; }
    void put(const std::string& ch, int width);
    void clear_half(int col, int row);
    void line_feed();
    void csi(const std::string& params, char final);

    int columns_, rows_, ambiguous_;
    std::vector<Cell> cells_;
    int x_ = 0, y_ = 0;
    bool wrap_pending_ = false, reverse_ = false;
    int scrolls_ = 0;
    std::string pending_;
};
