// What the terminal back end sends after the first frame: only what changed, and put on the
// terminal's picture it gives the new screen exactly, in sixel (drawn over in place, or as
// patches at the cursor) and in kitty graphics (edits of the image). And text mode keeps every
// column in place whether the terminal gives ambiguous characters one column or two.
#include <gtest/gtest.h>

#include <csetjmp>
#include <png.h>
#include <random>

#include "driver/terminal/draw_record.h"
#include "driver/driver.h"
#include "fonts/english_fonts.h"
#include "fonts/korean_font.h"
#include "driver/terminal/terminal_render.h"
#include "screen/driver_calls.h"
#include "screen/text.h"
#include "support/iconv_johab.h"
#include "support/machine.h"
#include "terminal/sixel_picture.h"
#include "terminal/vt_screen.h"

namespace {

std::vector<uint8_t> as_bits(const Framebuffer& fb) {
    std::vector<uint8_t> px(size_t(fb.width()) * fb.height());
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x) px[size_t(y) * fb.width() + x] = fb.pixel(x, y);
    return px;
}

void scribble(Framebuffer& fb, std::mt19937& rng, int col, int row, int cols, int rows) {
    for (int y = row; y < row + rows; ++y)
        for (int x = col; x < col + cols; ++x)
            for (int r = 0; r < 16; ++r) fb.cell_byte(x, y, r) = uint8_t(rng());
}

// Decodes a two-colour PNG (palette) into 0/1 pixels and its palette.
bool read_png(const std::string& bytes, int* w, int* h, std::vector<uint8_t>* px, std::vector<uint32_t>* palette) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    *w = int(image.width), *h = int(image.height);
    px->assign(size_t(*w) * *h, 0);
    for (size_t i = 0; i < px->size(); ++i) {
        uint32_t c = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
        size_t k = 0;
        while (k < palette->size() && (*palette)[k] != c) ++k;
        if (k == palette->size()) palette->push_back(c);
        (*px)[i] = uint8_t(k);
    }
    return true;
}

std::string base64_decode(const std::string& in) {
    std::string out;
    int value = 0, bits = 0;
    for (char c : in) {
        int v = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52 : c == '+' ? 62 : c == '/' ? 63 : -1;
        if (v < 0) continue;
        value = value << 6 | v, bits += 6;
        if (bits >= 8) out += char((value >> (bits - 8)) & 0xFF), bits -= 8;
    }
    return out;
}

// Applies kitty graphics commands to a picture: a=T puts the image, a=f places an edit at x, y.
void apply_kitty(const std::string& s, std::vector<uint8_t>& px, int width, std::vector<uint32_t>* palette) {
    size_t at = 0;
    std::string keys, data;
    while ((at = s.find("\x1b_G", at)) != std::string::npos) {
        size_t semi = s.find(';', at), end = s.find("\x1b\\", at);
        std::string k = s.substr(at + 3, semi - at - 3);
        if (keys.empty()) keys = k;
        data += s.substr(semi + 1, end - semi - 1);
        at = end;
        if (k.find("m=1") != std::string::npos) continue;
        int x = 0, y = 0;
        if (size_t p = keys.find("x="); p != std::string::npos) x = std::atoi(keys.c_str() + p + 2);
        if (size_t p = keys.find(",y="); p != std::string::npos) y = std::atoi(keys.c_str() + p + 3);
        int w = 0, h = 0;
        std::vector<uint8_t> img;
        std::vector<uint32_t> pal;
        if (keys.find("a=d") == std::string::npos) {
            EXPECT_TRUE(read_png(base64_decode(data), &w, &h, &img, &pal)) << keys;
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c) px[size_t(y + r) * width + size_t(x + c)] = uint8_t(pal[img[size_t(r) * w + c]] == 0xE0E0D0);
            for (uint32_t c : pal) palette->push_back(c);
        }
        keys.clear(), data.clear();
    }
}

}  // namespace

// Random screens, and changes of every size: the update drawn over the old picture is the new
// screen, in all three ways of sending it.
TEST(TerminalGraphics, ChangesPutOnThePictureGiveTheNewScreen) {
    std::mt19937 rng(7);
    drvimg::Settings settings;
    struct Change {
        int col, row, cols, rows;
    } changes[] = {{0, 0, 1, 1}, {79, 24, 1, 1}, {10, 5, 2, 1}, {31, 2, 12, 2}, {0, 20, 80, 4}, {5, 3, 3, 9}, {0, 0, 80, 25}};
    for (const Change& ch : changes) {
        Framebuffer before(80, 25), after(80, 25);
        scribble(before, rng, 0, 0, 80, 25);
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 80; ++x)
                for (int r = 0; r < 16; ++r) after.cell_byte(x, y, r) = before.cell_byte(x, y, r);
        scribble(after, rng, ch.col, ch.row, ch.cols, ch.rows);
        // A second, separate change further down.
        if (ch.row + ch.rows < 23) scribble(after, rng, 70, 23, 3, 1);
        std::vector<uint8_t> shown = screen_pixels(before), want = as_bits(after);
        std::string what = std::to_string(ch.cols) + " x " + std::to_string(ch.rows) + " at " + std::to_string(ch.col) +
                           ", " + std::to_string(ch.row);

        std::vector<uint8_t> px = as_bits(before);
        paint_sixel(sixel_update(after, shown, settings), px, 640, 400, 0, 0);
        EXPECT_EQ(px, want) << "sixel drawn over in place, " << what;
        EXPECT_EQ(sixel_update(before, shown, settings), "") << "nothing changed, nothing sent";

        // Patches: each image at its cursor cell of 8 x 17 pixels, every pixel of its box painted.
        std::string patches;
        ASSERT_TRUE(sixel_patches(after, shown, settings, 8, 17, 30, &patches)) << what;
        px = as_bits(before);
        for (size_t at = 0; (at = patches.find("\x1b[", at)) != std::string::npos;) {
            int row = std::atoi(patches.c_str() + at + 2), col = std::atoi(patches.c_str() + patches.find(';', at) + 1);
            size_t image = patches.find("\x1bP", at), end = patches.find("\x1b\\", image);
            std::vector<uint8_t> box(size_t(640 + 8) * 420, 2);
            std::string patch = patches.substr(image, end - image);
            paint_sixel(patch, box, 648, 420, (col - 1) * 8, (row - 1) * 17);
            // Terminals of this kind paint a patch's whole box: whole cells, each pixel given.
            size_t raster = patch.find('"');
            ASSERT_NE(raster, std::string::npos);
            int w = 0, h = 0;
            ASSERT_EQ(std::sscanf(patch.c_str() + raster, "\"1;1;%d;%d", &w, &h), 2);
            EXPECT_EQ(w % 8, 0) << what;
            EXPECT_EQ(h % 17, 0) << what;
            for (int y = (row - 1) * 17; y < std::min(400, (row - 1) * 17 + h); ++y)
                for (int x = (col - 1) * 8; x < (col - 1) * 8 + w; ++x)
                    ASSERT_NE(box[size_t(y) * 648 + x], 2) << what << ": a pixel of the box left out at " << x << ", " << y;
            for (int y = 0; y < 400; ++y)
                for (int x = 0; x < 640; ++x)
                    if (box[size_t(y) * 648 + x] != 2) px[size_t(y) * 640 + x] = box[size_t(y) * 648 + x];
            at = end;
        }
        EXPECT_EQ(px, want) << "sixel patches, " << what;
        // A patch that would reach the terminal's last row is refused (a whole frame goes instead).
        if (ch.row + ch.rows >= 24) {
            EXPECT_FALSE(sixel_patches(after, shown, settings, 8, 16, 25, &patches)) << what;
        }

        px = as_bits(before);
        std::vector<uint32_t> palette;
        apply_kitty(kitty_update(after, shown, settings), px, 640, &palette);
        EXPECT_EQ(px, want) << "kitty edits, " << what;
        for (uint32_t c : palette) EXPECT_TRUE(c == 0xE0E0D0 || c == 0x101840) << std::hex << c << " is not a driver colour";
    }
    // The whole frame in kitty graphics, in the driver's colours.
    Framebuffer fb(80, 25);
    scribble(fb, rng, 0, 0, 80, 25);
    std::vector<uint8_t> px(640 * 400, 2);
    std::vector<uint32_t> palette;
    apply_kitty(kitty_frame(fb, settings), px, 640, &palette);
    EXPECT_EQ(px, as_bits(fb));
    ASSERT_FALSE(palette.empty());
}

class TerminalText : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        start_test_screen();
        std::string home = VEK_HOME_DIR;
        ASSERT_EQ(std::system(("cp " + home + "/VEK.* .").c_str()), 0);
        ASSERT_EQ(load_line_glyphs("VEK.LIN"), 1);
        ASSERT_EQ(load_english_font("VEK.ENG"), 1);
        ASSERT_EQ(load_symbol_font("VEK.GRF"), 1);
        ASSERT_EQ(load_korean_font("VEK.KOR"), 1);
        record.reset(80, 25);
        reader.set_record(&record);
    }
    void TearDown() override { reset_machine(); }
    // Draws text as the program does and tells the record, as the terminal back end is told.
    void text(int col, int row, const std::string& utf8, bool inverse = false) {
        std::string johab = utf8_to_johab(utf8);
        drv_attribute = inverse;
        for (size_t i = 0; i < johab.size();) {
            uint8_t b = uint8_t(johab[i]);
            if (b < 0x80) {
                drv_put_char(uint16_t(col), uint16_t(row), b);
                record.drew(DrawCall{"drv_put_char", uint16_t(col), uint16_t(row), b, 0, inverse}, screen());
                col += 1, i += 1;
            } else {
                uint16_t code = uint16_t(b | uint8_t(johab[i + 1]) << 8);
                drv_put_hangul(uint16_t(col), uint16_t(row), code);
                record.drew(DrawCall{"drv_put_hangul", uint16_t(col), uint16_t(row), code, 0, inverse}, screen());
                col += 2, i += 2;
            }
        }
        drv_attribute = 0;
    }
    void line(int col, int row, uint8_t code) {
        drv_put_char(uint16_t(col), uint16_t(row), code);
        record.drew(DrawCall{"drv_put_char", uint16_t(col), uint16_t(row), code, 0, false}, screen());
    }
    TempDir dir;
    DrawRecord record;
    CellReader reader;
};

// Lines of box drawing of one cell, symbols of two cells whose width terminals disagree on,
// Hangul: with ambiguous characters one column wide and two, every character stands in its
// own column and the frame's right side where it belongs.
TEST_F(TerminalText, ColumnsStayInPlaceWithNarrowAndWideAmbiguousCharacters) {
    // │※「한」─°│ and a second row of box pieces of two cells.
    const int row = 3;
    line(0, row, 131);
    text(1, row, "※「한」─°");
    line(13, row, 131);
    text(0, row + 1, "┃━┃");
    line(6, row + 1, 131);
    for (int ambiguous : {1, 2}) {
        TerminalTextRenderer renderer;
        renderer.set_ambiguous_columns(ambiguous);
        VtScreen vt(80, 25, ambiguous);
        reader.update_fonts(driver_font_buffers());
        vt.feed(renderer.render(screen(), reader, &record));
        std::string a = std::to_string(ambiguous);
        EXPECT_EQ(vt.at(0, row).ch, ambiguous == 1 ? "│" : "|") << a;
        EXPECT_EQ(vt.at(1, row).ch, "※") << a;
        EXPECT_EQ(vt.at(3, row).ch, "「") << a;
        EXPECT_EQ(vt.at(5, row).ch, "한") << a;
        EXPECT_EQ(vt.at(7, row).ch, "」") << a;
        EXPECT_EQ(vt.at(9, row).ch, "─") << a;
        EXPECT_EQ(vt.at(11, row).ch, "°") << a;
        EXPECT_EQ(vt.at(13, row).ch, ambiguous == 1 ? "│" : "|") << a;
        EXPECT_EQ(vt.at(0, row + 1).ch, "┃") << a;
        EXPECT_EQ(vt.at(2, row + 1).ch, "━") << a;
        EXPECT_EQ(vt.at(4, row + 1).ch, "┃") << a;
        EXPECT_EQ(vt.at(6, row + 1).ch, ambiguous == 1 ? "│" : "|") << a;
        EXPECT_EQ(vt.scrolls(), 0);
        // A change that ends on a wide symbol leaves the cell after it alone.
        text(1, row, "、");
        vt.feed(renderer.render(screen(), reader, &record));
        EXPECT_EQ(vt.at(1, row).ch, "、") << a;
        EXPECT_EQ(vt.at(3, row).ch, "「") << a;
        text(1, row, "※");
    }
}

// Saved regions keep their record and give it back when they are drawn back, wherever; a
// region changed meanwhile, or never saved, comes back unexplained.
TEST_F(TerminalText, SavedRegionsGiveTheirRecordBack) {
    text(2, 2, "ㅣ|ㄳ");
    FarPtr image = far_alloc(6 * 16);
    drv_save_region(2, 2, 7, 2, image);
    const uint8_t* bytes = far_bytes(image, 6 * 16);
    record.drew(DrawCall{"drv_save_region", 2, 2, 7, 2, false, bytes, 6 * 16}, screen());
    drv_clear_region(0, 2, 79, 2);
    record.drew(DrawCall{"drv_clear_region", 0, 2, 79, 2, false}, screen());
    drv_restore_region(40, 9, 45, 9, image);
    record.drew(DrawCall{"drv_restore_region", 40, 9, 45, 9, false, bytes, 6 * 16}, screen());
    EXPECT_EQ(record.at(40, 9).kind, DrawRecord::Kind::left);
    EXPECT_EQ(record.at(42, 9).kind, DrawRecord::Kind::single);
    reader.update_fonts(driver_font_buffers());
    std::vector<CellText> cells = reader.read_row(screen(), 9);
    EXPECT_EQ(cells[40].utf8 + cells[42].utf8 + cells[43].utf8, "ㅣ|ㄳ");
    EXPECT_FALSE(cells[40].guessed);
    // The same picture changed before it is drawn back: no record, as for any unknown image.
    far_bytes(image, 6 * 16)[5] ^= 0xFF;
    drv_restore_region(40, 11, 45, 11, image);
    record.drew(DrawCall{"drv_restore_region", 40, 11, 45, 11, false, bytes, 6 * 16}, screen());
    EXPECT_EQ(record.at(40, 11).kind, DrawRecord::Kind::none);
    // A half of a two-byte character drawn over: the other half is no longer named by it.
    text(41, 9, "x");
    cells = reader.read_row(screen(), 9);
    EXPECT_NE(cells[40].utf8, "ㅣ");
}
