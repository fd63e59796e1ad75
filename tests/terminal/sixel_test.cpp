// The pixel-exact picture for terminals that show sixel graphics: decoded again, it is the
// framebuffer.
#include <gtest/gtest.h>

#include "driver/framebuffer.h"
#include "driver/terminal/terminal_render.h"
#include "driverformat/image_format.h"
#include "terminal/sixel_picture.h"

namespace {

// The sixel stream's pixels; 2 where it paints none.
std::vector<uint8_t> decode_sixel(const std::string& s, int width, int height) {
    std::vector<uint8_t> px(size_t(width) * height, 2);
    paint_sixel(s, px, width, height, 0, 0);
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
