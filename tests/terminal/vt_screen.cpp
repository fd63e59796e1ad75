/*
 * Incoming bytes gather in a buffer that feed() cuts into escape sequences, control bytes and
 * UTF-8 characters. csi() turns a sequence into cursor moves, clears or the reverse flag; put()
 * writes a character at the cursor and moves it on. They share the cursor and a pending-wrap flag,
 * which has to be dropped whenever the cursor is placed anew. Cells lie row by row in one vector,
 * so scrolling removes the first row and adds a blank one at the end.
 */
#include "terminal/vt_screen.h"

#include <clocale>
#include <cstdlib>
#include <cwchar>

#include "driver/terminal_width.h"

namespace {

// Columns as glibc's wcwidth gives them (what tmux and most terminals use), ambiguous
// characters widened where the terminal is set so.
int width_of(uint32_t cp, int ambiguous) {
    // wcwidth depends on LC_CTYPE, so the locale is set once, before the first lookup.
    static bool locale = [] { return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr; }();
    (void)locale;
    int w = wcwidth(wchar_t(cp));
    // wcwidth gives -1 for what it cannot print; such a character still takes one column.
    if (w < 0) w = 1;
    if (ambiguous == 2 && east_asian_ambiguous(cp)) w = 2;
    return w;
}

std::vector<int> numbers(const std::string& params) {
    std::vector<int> n;
    std::string cur;
    // The added ";" closes the last number: "5;10" gives {5, 10}, and an empty string gives {0},
    // which is why a bare "m" resets reverse.
    for (char c : params + ";") {
        if (c == ';') {
            n.push_back(cur.empty() ? 0 : std::atoi(cur.c_str()));
            cur.clear();
        } else if (c >= '0' && c <= '9') {
            cur += c;
        }
    }
    return n;
}

}  // namespace

VtScreen::VtScreen(int columns, int rows, int ambiguous_columns)
    : columns_(columns), rows_(rows), ambiguous_(ambiguous_columns), cells_(size_t(columns) * rows) {}

void VtScreen::resize(int columns, int rows) {
    std::vector<Cell> cells(size_t(columns) * rows);
    for (int y = 0; y < std::min(rows, rows_); ++y)
        for (int x = 0; x < std::min(columns, columns_); ++x) cells[size_t(y) * columns + x] = at(x, y);
    cells_ = std::move(cells);
    columns_ = columns, rows_ = rows;
    x_ = std::min(x_, columns - 1), y_ = std::min(y_, rows - 1);
    wrap_pending_ = false;
}

void VtScreen::line_feed() {
    if (y_ + 1 < rows_) {
        ++y_;
        return;
    }
    ++scrolls_;
    cells_.erase(cells_.begin(), cells_.begin() + columns_);
    cells_.resize(size_t(columns_) * rows_);
}

// Writing over half of a wide character takes the whole character away, as terminals do.
void VtScreen::clear_half(int col, int row) {
    Cell& c = cell(col, row);
    // An empty cell is a right half, so its left neighbour goes blank; a left half blanks the
    // right one. The cell itself is left for put() to overwrite.
    if (c.ch.empty() && col > 0) cell(col - 1, row).ch = " ";
    if (!c.ch.empty() && col + 1 < columns_ && cell(col + 1, row).ch.empty()) cell(col + 1, row).ch = " ";
}

void VtScreen::put(const std::string& ch, int width) {
    if (width == 0) return;
    // The wrap is put off until the next character: on 80 columns, one written in column 79 leaves
    // x_ at 79 with the flag set, so a full last row does not scroll by itself. A wide character
    // at column 79 wraps first, as 79 + 2 > 80.
    if (wrap_pending_ || x_ + width > columns_) {
        x_ = 0;
        wrap_pending_ = false;
        line_feed();
    }
    clear_half(x_, y_);
    if (width == 2) clear_half(x_ + 1, y_);
    cell(x_, y_) = Cell{ch, reverse_};
    if (width == 2) cell(x_ + 1, y_) = Cell{"", reverse_};
    x_ += width;
    if (x_ >= columns_) {
        x_ = columns_ - 1;
        wrap_pending_ = true;
    }
}

void VtScreen::csi(const std::string& params, char final) {
    // numbers() drops the marker, so without this return ">4;0m" would pass for a plain "m" and
    // clear reverse.
    if (!params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '<' || params[0] == '=')) return;
    std::vector<int> n = numbers(params);
    // Missing and zero parameters take the default. Positions count from 1: "5;10H" gives y_ = 4,
    // x_ = 9.
    auto arg = [&](size_t i, int d) { return i < n.size() && n[i] > 0 ? n[i] : d; };
    switch (final) {
        case 'H':
        case 'f':
            y_ = std::min(rows_ - 1, arg(0, 1) - 1);
            x_ = std::min(columns_ - 1, arg(1, 1) - 1);
            wrap_pending_ = false;
            break;
        case 'G':
            x_ = std::min(columns_ - 1, arg(0, 1) - 1);
            wrap_pending_ = false;
            break;
        case 'J':
            if (!n.empty() && n[0] == 2)
                for (Cell& c : cells_) c = Cell{};
            break;
        case 'K':
            for (int x = x_; x < columns_; ++x) cell(x, y_) = Cell{};
            break;
        case 'm':
            for (int v : n) {
                if (v == 0) reverse_ = false;
                if (v == 7) reverse_ = true;
                if (v == 27) reverse_ = false;
            }
            break;
        default:
            break;
    }
}

void VtScreen::feed(const std::string& bytes) {
    pending_ += bytes;
    size_t i = 0;
    const std::string& p = pending_;
    while (i < p.size()) {
        auto c = static_cast<unsigned char>(p[i]);
        if (c == 0x1B) {
            // Each break in this loop leaves i at the start of an unfinished sequence or
            // character, which then waits for the next call.
            if (i + 1 >= p.size()) break;
            char k = p[i + 1];
            if (k == '[') {
                size_t j = i + 2;
                while (j < p.size() && (static_cast<unsigned char>(p[j]) < 0x40 || p[j] > 0x7E)) ++j;
                if (j >= p.size()) break;
                csi(p.substr(i + 2, j - i - 2), p[j]);
                i = j + 1;
            } else if (k == 'P' || k == '_' || k == ']') {  // strings: sixel, kitty, titles
                size_t end = p.find("\x1b\\", i + 2);
                size_t bel = k == ']' ? p.find('\a', i + 2) : std::string::npos;
                if (end == std::string::npos && bel == std::string::npos) break;
                // The earlier terminator wins; one not found counts as the buffer's end. BEL ends
                // only the "]" strings.
                i = std::min(end == std::string::npos ? p.size() : end + 2, bel == std::string::npos ? p.size() : bel + 1);
            } else {
                i += 2;
            }
            continue;
        }
        if (c == '\r') {
            x_ = 0, wrap_pending_ = false, ++i;
            continue;
        }
        if (c == '\n') {
            // The column stays; only a carriage return goes back to 0.
            line_feed(), wrap_pending_ = false, ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            ++i;
            continue;
        }
        size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        if (i + len > p.size()) break;
        std::string ch = p.substr(i, len);
        put(ch, width_of(utf8_first_code_point(ch), ambiguous_));
        i += len;
    }
    // Only what was consumed goes.
    pending_.erase(0, i);
}

std::string VtScreen::row_text(int row) const {
    std::string s;
    for (int x = 0; x < columns_; ++x) s += at(x, row).ch;
    return s;
}

std::string VtScreen::text() const {
    std::string s;
    for (int y = 0; y < rows_; ++y) s += row_text(y) + "\n";
    return s;
}
