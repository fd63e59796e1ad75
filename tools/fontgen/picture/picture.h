// Pictures of fonts: glyphs and labels in a few colours on a white ground, each pixel a square
// of scale x scale, written as a palette PNG through libpng. Positions are in unscaled pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sources.h"

enum class Colour : uint8_t { white, ink, label, only_first, only_second, differs, missing, rule };

// The colours as written: 0xRRGGBB.
uint32_t colour_rgb(Colour c);

class Picture {
public:
    Picture(int width, int height, int scale);
    int width() const { return width_; }
    int height() const { return height_; }

    void fill(int x, int y, int w, int h, Colour c);
    // A 16-row glyph: 16 columns when wide, else the 8 of each row's left byte.
    void glyph(int x, int y, const Glyph16& bits, bool wide, Colour c);
    // A line of text (UTF-8) in the label font; returns its width.
    int text(int x, int y, const std::string& utf8, Colour c = Colour::label);

    // Throws std::runtime_error when the file cannot be written (see output_file.h).
    void write_png(const std::string& path, bool replace) const;

private:
    int width_, height_, scale_;
    std::vector<uint8_t> pixels_;  // colour index per scaled pixel
};

// The code points of a UTF-8 text (a malformed byte stands for itself).
std::vector<uint32_t> code_points(const std::string& utf8);

// The width of a text in the label font (8 pixels a character, 16 for a wide one).
int text_width(const std::string& utf8);
