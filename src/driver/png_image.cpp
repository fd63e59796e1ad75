/*
 * Writes the framebuffer as a one-bit grey PNG and reads PNG files back as one byte per pixel, 0
 * or 1. Encoding goes to memory first, so a failure there leaves the target file untouched. libpng
 * reports errors by jumping back to the setjmp in each function, which frees its structures and
 * returns false.
 */
#include "driver/png_image.h"

#include <csetjmp>
#include <cstdio>
#include <png.h>

#include "platform/host_write.h"

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

// Needed although it does nothing: given a null flush function, libpng would use its own, which
// treats the string as a FILE.
void flush_nothing(png_structp) {}

}  // namespace

bool encode_screen_png(const Framebuffer& fb, std::string* bytes) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The order matters: the jump buffer exists only once png does.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, bytes, append_bytes, flush_nothing);
    png_set_IHDR(png, info, png_uint_32(fb.width()), png_uint_32(fb.height()), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < fb.height(); ++y) png_write_row(png, const_cast<png_bytep>(fb.pixel_row(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool write_screen_png(const Framebuffer& fb, const std::string& path, std::string* error) {
    std::string bytes;
    if (!encode_screen_png(fb, &bytes)) {
        *error = path + ": cannot make the PNG";
        return false;
    }
    return host_write_file(path, bytes.data(), bytes.size(), error);
}

// Sets width and height only on success, but pixels may already be resized when a later row fails.
bool read_png_pixels(const std::string& path, int* width, int* height, std::vector<uint8_t>* pixels) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    int w = int(png_get_image_width(png, info)), h = int(png_get_image_height(png, info));
    // These conversions bring palette, 16-bit, alpha and colour images to one grey byte per pixel,
    // which the indexing by x below depends on.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_rgb_to_gray(png, 1, -1, -1);
    png_read_update_info(png, info);
    // Valid only after png_read_update_info, which makes the row size reflect the conversions.
    size_t rowbytes = png_get_rowbytes(png, info);
    std::vector<uint8_t> row(rowbytes);
    pixels->assign(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < w; ++x) (*pixels)[size_t(y) * w + x] = row[x] >= 128 ? 1 : 0;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    *width = w;
    *height = h;
    return true;
}
