/*
 * Draws into a buffer of colour indices and encodes it as a PNG. Text is split into code points,
 * each looked up as a label glyph; glyphs go pixel by pixel through fill, the one place where
 * clipping and scaling happen. The PNG is built in memory and handed to the output file once
 * complete.
 */
#include "picture/picture.h"

#include <algorithm>
#include <iterator>
#include <png.h>
#include <stdexcept>

#include "commands/output_file.h"
#include "picture/label_font.h"

namespace {

// Indexed by Colour, both here and as the PNG's palette, so the order must match the enum's.
constexpr uint32_t RGB[] = {
    0xFFFFFF,  // white: the ground
    0x000000,  // ink: the glyphs
    0x303060,  // label
    0xD01010,  // only_first: pixels of the first font only
    0x1050E0,  // only_second: of the second only
    0xFFF0A0,  // differs: behind glyphs that differ
    0xD8D8D8,  // missing: where a font has no glyph
    0xB0B0C0,  // rule: lines between parts
};

// libpng hands over its output in portions; the io pointer is the string given to
// png_set_write_fn.
void append(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

}  // namespace

std::vector<uint32_t> code_points(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t k = 0; k < s.size();) {
        uint8_t b = uint8_t(s[k]);
        // The lead byte tells how many bytes follow, and the mask keeps its payload: EA B0 80 has
        // extra 2, 0xEA & 0x0F is 0xA, and two shifts by 6 give 0xAC00. A sequence cut off by the
        // end of the text falls back to single bytes.
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (k + size_t(extra) >= s.size()) extra = 0;
        uint32_t c = extra ? b & (0x3F >> extra) : b;
        for (int e = 1; e <= extra; ++e) c = c << 6 | (uint8_t(s[k + size_t(e)]) & 0x3F);
        out.push_back(c);
        k += size_t(extra) + 1;
    }
    return out;
}

uint32_t colour_rgb(Colour c) { return RGB[size_t(c)]; }

Picture::Picture(int width, int height, int scale)
    : width_(width), height_(height), scale_(scale), pixels_(size_t(width * scale) * size_t(height * scale), 0) {}

// Clips in unscaled pixels before scaling, so callers may pass positions partly or wholly outside:
// x -3 with w 10 fills columns 0 to 6.
void Picture::fill(int x, int y, int w, int h, Colour c) {
    for (int yy = std::max(0, y); yy < std::min(height_, y + h); ++yy)
        for (int xx = std::max(0, x); xx < std::min(width_, x + w); ++xx)
            for (int dy = 0; dy < scale_; ++dy)
                for (int dx = 0; dx < scale_; ++dx)
                    pixels_[size_t(yy * scale_ + dy) * size_t(width_ * scale_) + size_t(xx * scale_ + dx)] = uint8_t(c);
}

// Only lit pixels are painted, so a background filled beforehand shows through the rest.
void Picture::glyph(int x, int y, const Glyph16& bits, bool wide, Colour c) {
    for (int r = 0; r < 16; ++r) {
        unsigned row = unsigned(bits[size_t(2 * r)] << 8 | (wide ? bits[size_t(2 * r + 1)] : 0));
        for (int b = 0; b < (wide ? 16 : 8); ++b)
            if (row & (0x8000u >> b)) fill(x + b, y + r, 1, 1, c);
    }
}

int Picture::text(int x, int y, const std::string& utf8, Colour c) {
    int at = x;
    for (uint32_t code : code_points(utf8)) {
        LabelGlyph g = label_glyph(code);
        glyph(at, y, g.bits, g.wide, c);
        at += g.wide ? 16 : 8;
    }
    return at - x;
}

// The advances must stay those of Picture::text, or a width measured for layout would not fit the
// text drawn.
int text_width(const std::string& utf8) {
    int w = 0;
    for (uint32_t code : code_points(utf8)) w += label_glyph(code).wide ? 16 : 8;
    return w;
}

void Picture::write_png(const std::string& path, bool replace) const {
    // Asked before the encoding, so a refusal costs no work.
    check_output(path, replace);
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) throw std::runtime_error("libpng cannot start");
    // libpng reports an error by jumping back here, where its structures are freed before the
    // exception leaves.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng cannot encode " + path);
    }
    const png_uint_32 w = png_uint_32(width_ * scale_), h = png_uint_32(height_ * scale_);
    png_set_write_fn(png, &bytes, append, nullptr);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[std::size(RGB)];
    for (size_t k = 0; k < std::size(RGB); ++k)
        palette[k] = {png_byte(RGB[k] >> 16), png_byte(RGB[k] >> 8), png_byte(RGB[k])};
    png_set_PLTE(png, info, palette, int(std::size(RGB)));
    png_write_info(png, info);
    // Each scaled pixel is one byte, so a row is w bytes and goes out as it lies in the buffer.
    for (png_uint_32 row = 0; row < h; ++row)
        png_write_row(png, const_cast<png_bytep>(pixels_.data() + size_t(row) * w));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    write_output(path, bytes, replace);
}
