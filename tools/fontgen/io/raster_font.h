// A bitmap font as any reader delivers it: glyphs by Unicode code point, each a box of pixels
// placed against the baseline, at the font's own pixel height. fit_to_cells then puts every
// glyph into the 16-pixel-high cells of the DOS fonts (scaling it first when asked).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sources.h"

// Any fault of a font file or of the options for it; the message names the file and says what
// is wrong.
struct FontError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct RasterGlyph {
    int advance = 0;         // pixels the pen moves
    int left = 0, top = 0;   // the box's first column from the origin, its top row above the baseline
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width * height, 1 = ink
    bool at(int x, int y) const { return pixels[size_t(y * width + x)] != 0; }
    bool blank() const;
};

struct RasterFont {
    std::string format;        // "BDF", "PCF", "PSF 2", "Unifont hex", "outline (TrueType)", ...
    int ascent = 0, descent = 0;  // the font's cell: rows above and below the baseline
    std::map<uint32_t, RasterGlyph> glyphs;
    // Font properties (BDF and PCF), as text; the raw pieces of an exported DOS font say their
    // form here too.
    std::map<std::string, std::string> properties;
    std::vector<std::string> notes;  // what the reader assumed, for the user
    int pixel_height() const { return ascent + descent; }
};

// How the glyphs go into 16 x 16 cells: the baseline lies `ascent` rows below the cell's top.
// A glyph that advances more than 8 pixels is wide (16 columns), others are narrow (8), each
// centred on its advance. A font that is not 16 pixels high is scaled to 16 when `scale` is
// set (a pixel is ink when at least threshold / 255 of it is covered), else refused.
struct FitOptions {
    bool scale = false;
    int threshold = 128;
    std::optional<int> ascent;  // default: the font's own (scaled)
};

struct FitReport {
    int clipped = 0;               // glyphs with ink outside their cell
    std::vector<uint32_t> clipped_examples;  // the first few
    bool scaled = false;
};

// "U+AC00".
std::string code_point_name(uint32_t code);

// code point -> glyph in its cell (narrow glyphs in the left byte of each row).
using CellFont = std::map<uint32_t, UnifontGlyph>;

// Throws FontError for a font that is not 16 pixels high without `scale`.
CellFont fit_to_cells(const RasterFont& font, const std::string& path, const FitOptions& options, FitReport& report);

// The same glyph narrowed to 8 columns (for the English and line fonts): a wide glyph is
// centred on its ink and cut to 8 columns; returns false when ink had to be cut.
bool narrow_cell(const UnifontGlyph& g, Glyph8& out);
