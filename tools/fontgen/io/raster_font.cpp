/*
 * Turns each glyph of a RasterFont into a 16-row cell, 8 or 16 columns wide. fit_to_cells checks
 * the font's size, picks one baseline row for the whole font, then copies pixels one to one for a
 * 16-pixel font or resamples them for another height. Ink that falls outside a cell is dropped and
 * counted in the report, and the glyph is still delivered. narrow_cell works afterwards on a
 * finished cell.
 */
#include "io/raster_font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>

bool RasterGlyph::blank() const {
    return std::none_of(pixels.begin(), pixels.end(), [](uint8_t p) { return p != 0; });
}

std::string code_point_name(uint32_t code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(code));
    return buf;
}

namespace {

// Rounds down for negative n too, where plain division would round towards zero: -3 gives -2, not
// -1.
int floor_half(int n) { return n >= 0 ? n / 2 : -((-n + 1) / 2); }

// Two bytes a row, leftmost pixel in the high bit: x = 9, y = 2 sets 0x40 in byte 5. There is no
// range check, so callers keep x and y inside the cell.
void set_pixel(UnifontGlyph& g, int x, int y) { g.bits[size_t(2 * y + x / 8)] |= uint8_t(0x80 >> (x % 8)); }

struct Placed {
    UnifontGlyph cell;
    bool clipped = false;
};

Placed place(const RasterGlyph& g, int cell_ascent) {
    Placed p;
    p.cell.wide = g.advance > 8;
    int columns = p.cell.wide ? 16 : 8;
    // An advance of 6 in 8 columns starts at column 1; one of 19 in 16 columns starts at -2, so
    // ink at both ends may be clipped.
    int x0 = floor_half(columns - g.advance) + g.left, y0 = cell_ascent - g.top;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            if (!g.at(x, y)) continue;
            int cx = x0 + x, cy = y0 + y;
            if (cx < 0 || cx >= columns || cy < 0 || cy >= 16) p.clipped = true;
            else set_pixel(p.cell, cx, cy);
        }
    return p;
}

// Each cell pixel is sampled 4 x 4 times in the font's own pixels.
Placed place_scaled(const RasterGlyph& g, const RasterFont& font, int cell_ascent, int threshold) {
    const double s = 16.0 / font.pixel_height();
    const int advance = int(std::lround(g.advance * s));
    Placed p;
    p.cell.wide = advance > 8;
    int columns = p.cell.wide ? 16 : 8;
    double x0 = floor_half(columns - advance);
    // Source position (column from the origin, row from the font cell's top) of a cell position.
    auto source_x = [&](double x) { return (x - x0) / s; };
    auto source_y = [&](double y) { return (y - cell_ascent) / s + font.ascent; };
    const int box_top = font.ascent - g.top;
    auto ink = [&](double sx, double sy) {
        int gx = int(std::floor(sx)) - g.left, gy = int(std::floor(sy)) - box_top;
        return gx >= 0 && gy >= 0 && gx < g.width && gy < g.height && g.at(gx, gy);
    };
    // Rounded up to whole samples of the 16: threshold 128 needs 9. The minimum of 1 keeps
    // threshold 0 from inking empty pixels.
    const int needed = std::max(1, (threshold * 16 + 254) / 255);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < columns; ++x) {
            int covered = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) covered += ink(source_x(x + (i + 0.5) / 4), source_y(y + (j + 0.5) / 4));
            if (covered >= needed) set_pixel(p.cell, x, y);
        }
    // Clipping is judged by the centres of the source's ink pixels, apart from the sampling, so a
    // thin stroke lost to the threshold does not count as clipped.
    for (int y = 0; y < g.height && !p.clipped; ++y)
        for (int x = 0; x < g.width; ++x) {
            if (!g.at(x, y)) continue;
            double cx = x0 + (g.left + x + 0.5) * s, cy = cell_ascent + (box_top + y + 0.5 - font.ascent) * s;
            if (cx < 0 || cx >= columns || cy < 0 || cy >= 16) {
                p.clipped = true;
                break;
            }
        }
    return p;
}

}  // namespace

CellFont fit_to_cells(const RasterFont& font, const std::string& path, const FitOptions& options, FitReport& report) {
    if (std::abs(font.ascent) > 4096 || std::abs(font.descent) > 4096)
        throw FontError(path + ": gives an ascent of " + std::to_string(font.ascent) + " and a descent of " +
                        std::to_string(font.descent) + " pixels, which no font has (damaged?)");
    const int height = font.pixel_height();
    if (height <= 0) throw FontError(path + ": the font gives no pixel height");
    const bool scaled = height != 16;
    if (scaled && !options.scale)
        throw FontError(path + ": its glyphs are " + std::to_string(height) +
                        " pixels high; the DOS fonts are 16 pixels high. Give --scale to scale them to 16 pixels "
                        "(thin strokes may break or thicken), or use a 16-pixel font");
    // Reset only after the checks above, so a refused font leaves the caller's report as it was.
    report = FitReport{};
    report.scaled = scaled;
    // A given ascent counts rows of the finished cell, not source pixels. By default an ascent of
    // 26 in a 32-pixel font becomes 13.
    int cell_ascent = options.ascent ? *options.ascent : int(std::lround(font.ascent * 16.0 / height));
    CellFont cells;
    for (const auto& [code, g] : font.glyphs) {
        Placed p = scaled ? place_scaled(g, font, cell_ascent, options.threshold) : place(g, cell_ascent);
        if (p.clipped) {
            report.clipped++;
            if (report.clipped_examples.size() < 8) report.clipped_examples.push_back(code);
        }
        cells.emplace(code, p.cell);
    }
    return cells;
}

bool narrow_cell(const UnifontGlyph& g, Glyph8& out) {
    out = Glyph8{};
    if (!g.wide) {
        for (size_t r = 0; r < 16; ++r) out[r] = g.bits[2 * r];
        return true;
    }
    // The OR of all rows shows which columns hold ink. A blank glyph must return here, since the
    // searches below stop only at a set bit.
    unsigned all = 0;
    for (size_t r = 0; r < 16; ++r) all |= unsigned(g.bits[2 * r] << 8 | g.bits[2 * r + 1]);
    if (!all) return true;
    int first = 0, last = 15;
    while (!(all & (0x8000u >> first))) ++first;
    while (!(all & (0x8000u >> last))) --last;
    // Ink in columns 4 to 9 gives shift 3 and lands in columns 1 to 6. Ink in columns 2 to 13
    // gives shift 4, losing two columns at each side.
    int shift = first - floor_half(8 - (last - first + 1));  // columns the ink moves left
    bool cut = last - first + 1 > 8;
    for (size_t r = 0; r < 16; ++r) {
        unsigned row = unsigned(g.bits[2 * r] << 8 | g.bits[2 * r + 1]);
        row = shift >= 0 ? row << shift : row >> -shift;
        out[r] = uint8_t(row >> 8);
    }
    return !cut;
}
