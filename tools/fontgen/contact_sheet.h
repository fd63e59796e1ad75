// A picture for looking at fonts: lines of 16 x 16 glyphs under text labels, dark on a light
// ground, each pixel drawn as a square of scale x scale, written as a PNG file.
#pragma once

#include <string>
#include <vector>

#include "sources.h"

class ContactSheet {
public:
    // Lines hold up to glyphs_per_line glyphs; labels are drawn in the given 8 x 16 font
    // (16 bytes a character code, 256 codes).
    ContactSheet(int glyphs_per_line, int scale, std::vector<uint8_t> label_font);

    void label(const std::string& text);
    void glyphs(const std::vector<Glyph16>& line);
    void space(int pixels);

    // Throws std::runtime_error when the file cannot be written.
    void write_png(const std::string& path) const;

private:
    void start_line(int height);
    void set(int x, int y);

    int per_line_, scale_, width_;
    std::vector<uint8_t> label_font_;
    std::vector<std::vector<bool>> rows_;  // lit pixels, row by row
};
