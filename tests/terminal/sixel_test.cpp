// The pixel-exact picture for terminals that show sixel graphics: decoded again, it is the
// framebuffer.
#include <gtest/gtest.h>

#include "driver/framebuffer.h"
#include "driver/terminal/terminal_render.h"
#include "driverformat/image_format.h"

namespace {

// Paints a sixel stream (two colour registers, '!' repeats, '$' and '-') into 0/1 pixels.
std::vector<uint8_t> decode_sixel(const std::string& s, int width, int height) {
    std::vector<uint8_t> px(size_t(width) * height, 2);  // 2: never painted
    size_t i = s.find('q');
    int x = 0, band = 0, colour = 0;
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\x1b') break;
        if (c == '"') {
            while (i + 1 < s.size() && (isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == ';')) ++i;
        } else if (c == '#') {
            size_t j = i + 1;
            int reg = 0;
            while (j < s.size() && isdigit(static_cast<unsigned char>(s[j]))) reg = reg * 10 + (s[j++] - '0');
            colour = reg;
            while (j < s.size() && (isdigit(static_cast<unsigned char>(s[j])) || s[j] == ';')) ++j;  // a colour definition
            i = j - 1;
        } else if (c == '$') {
            x = 0;
        } else if (c == '-') {
            x = 0, band += 6;
        } else {
            int repeat = 1;
            if (c == '!') {
                repeat = 0;
                while (isdigit(static_cast<unsigned char>(s[++i]))) repeat = repeat * 10 + (s[i] - '0');
                c = s[i];
            }
            int bits = c - 63;
            for (int r = 0; r < repeat; ++r, ++x)
                for (int k = 0; k < 6; ++k)
                    if ((bits >> k) & 1 && band + k < height && x < width) px[size_t(band + k) * width + x] = uint8_t(colour);
        }
    }
    return px;
}

}  // namespace

TEST(Sixel, FrameDecodesToTheFramebuffer) {
    Framebuffer fb(3, 2);  // 24 x 32 pixels: bands that do not end on a cell boundary
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int r = 0; r < 16; ++r) fb.cell_byte(x, y, r) = uint8_t((x * 77 + y * 13 + r * 29) ^ (r & 1 ? 0xF0 : 0x0F));
    fb.cell_byte(2, 1, 15) = 0xFF;
    std::string s = sixel_frame(fb, drvimg::Settings{});
    ASSERT_EQ(s.substr(0, 5), "\x1b[H\x1bP");
    ASSERT_EQ(s.substr(s.size() - 2), "\x1b\\");
    std::vector<uint8_t> px = decode_sixel(s, fb.width(), fb.height());
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x) ASSERT_EQ(px[size_t(y) * fb.width() + x], fb.pixel(x, y) ? 1 : 0) << x << "," << y;
}
