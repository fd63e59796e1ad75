// The screen as a PNG file: one image pixel per framebuffer pixel, lit pixels white.
#pragma once

#include <string>
#include <vector>

#include "driver/framebuffer.h"

// The PNG file's bytes in memory.
bool encode_screen_png(const Framebuffer& fb, std::string* bytes);
// The file is written whole or not at all, and only as a regular file or a new one
// (platform/host_write.h); *error says why not.
bool write_screen_png(const Framebuffer& fb, const std::string& path, std::string* error);

// A 1-bit or 8-bit grey PNG read back as 0/1 pixels, row by row; false when unreadable.
bool read_png_pixels(const std::string& path, int* width, int* height, std::vector<uint8_t>* pixels);
