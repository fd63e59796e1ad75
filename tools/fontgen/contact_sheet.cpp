/*
 * Builds a picture from the top down as rows of lit or unlit pixels, already at the final scale.
 * Labels and glyph lines each append a blank band and paint into it, so the order of calls is the
 * order on the sheet. Writing copies the rows into a Framebuffer with light and dark exchanged,
 * and leaves the sheet unchanged.
 */
#include "contact_sheet.h"

#include <stdexcept>

#include "driver/framebuffer.h"
#include "driver/png_image.h"

namespace {

constexpr int GLYPH = 16, GAP = 2, MARGIN = 4;

}  // namespace

ContactSheet::ContactSheet(int glyphs_per_line, int scale, std::vector<uint8_t> label_font)
    : per_line_(glyphs_per_line), scale_(scale), width_((2 * MARGIN + glyphs_per_line * (GLYPH + GAP)) * scale),
      label_font_(std::move(label_font)) {
    space(MARGIN);
}

void ContactSheet::start_line(int height) {
    rows_.insert(rows_.end(), size_t(height * scale_), std::vector<bool>(size_t(width_), false));
}

// Takes font pixels, with y counted from the top of the last GLYPH rows, so start_line(GLYPH) has
// to come first.
void ContactSheet::set(int x, int y) {
    size_t top = rows_.size() - size_t(GLYPH * scale_);
    for (int dy = 0; dy < scale_; ++dy)
        for (int dx = 0; dx < scale_; ++dx) rows_[top + size_t(y * scale_ + dy)][size_t(x * scale_ + dx)] = true;
}

void ContactSheet::label(const std::string& text) {
    start_line(GLYPH);
    // Characters that would pass the right edge are dropped.
    for (size_t c = 0; c < text.size() && MARGIN + int(c + 1) * 8 <= width_ / scale_; ++c)
        for (int r = 0; r < GLYPH; ++r) {
            uint8_t bits = label_font_[size_t(uint8_t(text[c])) * 16 + size_t(r)];
            for (int b = 0; b < 8; ++b)
                if (bits & (0x80 >> b)) set(MARGIN + int(c) * 8 + b, r);
        }
}

void ContactSheet::glyphs(const std::vector<Glyph16>& line) {
    start_line(GLYPH);
    // Glyphs beyond per_line_ are dropped, as the rows have no room for them.
    for (size_t n = 0; n < line.size() && int(n) < per_line_; ++n)
        for (int r = 0; r < GLYPH; ++r) {
            unsigned bits = unsigned(line[n][size_t(2 * r)] << 8 | line[n][size_t(2 * r + 1)]);
            for (int b = 0; b < GLYPH; ++b)
                if (bits & (0x8000u >> b)) set(MARGIN + int(n) * (GLYPH + GAP) + b, r);
        }
}

void ContactSheet::space(int pixels) { rows_.insert(rows_.end(), size_t(pixels * scale_), std::vector<bool>(size_t(width_), false)); }

void ContactSheet::write_png(const std::string& path) const {
    // The framebuffer is whole cells of 8 x 16 pixels; its lit pixels come out white, so
    // the ground is lit and the glyphs are not.
    int columns = (width_ + 7) / 8, cell_rows = int(rows_.size() + 15) / 16;
    Framebuffer fb{uint16_t(columns), uint16_t(cell_rows)};
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x) {
            // Rounding up to whole cells can make the framebuffer larger than the sheet: a width
            // of 188 becomes 192. The range tests guard the lookup and turn the excess into
            // ground.
            bool ink = size_t(y) < rows_.size() && x < width_ && rows_[size_t(y)][size_t(x)];
            if (!ink) fb.cell_byte(x / 8, y / 16, y % 16) |= uint8_t(0x80 >> (x % 8));
        }
    std::string error;
    if (!write_screen_png(fb, path, &error)) throw std::runtime_error(error);
}
