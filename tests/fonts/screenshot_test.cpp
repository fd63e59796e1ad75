// A screen of the shipped fonts: ASCII, Hangul with and without finals, the line glyphs and
// symbols of all seven picker pages, written by the headless back end's snap: token. With
// VEK_SCREENSHOT set, the picture goes there (the README shows it).
#include <gtest/gtest.h>

#include <cstdlib>

#include "driver/png_image.h"
#include "font_oracles.h"
#include "fonts/english_fonts.h"
#include "fonts/korean_font.h"
#include "keyboard/keys.h"
#include "screen/driver_calls.h"
#include "screen/text.h"
#include "support/iconv_johab.h"
#include "support/machine.h"

namespace {

void text(uint16_t col, uint16_t row, const std::string& utf8) { put_text(col, row, utf8_to_johab(utf8).c_str()); }

// Symbols given by their KS X 1001 place, for those iconv's Johab table writes elsewhere.
void ks_symbols(uint16_t col, uint16_t row, int ks_row, int first, int count) {
    for (int c = first; c < first + count; ++c, col += 2) {
        int pair = (ks_row - 1) / 2;
        int trail = ks_row % 2 ? (c <= 78 ? 0x30 + c : 0x91 + c - 79) : 0xA0 + c;
        drv_put_hangul(col, row, uint16_t(trail << 8 | (0xD9 + pair)));
    }
}

TEST(Screenshot, MixedTextInTheShippedFonts) {
    reset_machine();
    TempDir dir;
    start_test_screen();
    drv_attribute = 0;
    for (const char* name : {"VEK.ENG", "VEK.LIN", "VEK.GRF", "VEK.KOR"}) dir.write(name, built_font(name));
    ASSERT_EQ(load_line_glyphs("VEK.LIN"), 1);
    ASSERT_EQ(load_symbol_font("VEK.GRF"), 1);
    ASSERT_EQ(load_english_font("VEK.ENG"), 1);
    ASSERT_EQ(load_korean_font("VEK.KOR"), 1);

    draw_frame(1, 1, 78, 20);
    text(3, 2, "ASCII: The quick brown fox jumps over the lazy dog. 0123456789 @#$%&");
    text(3, 4, "받침 없이: 가나다라마바사 아자차카타파하 고구려 도우미 호수");
    text(3, 5, "받침 있게: 닭이 꽃밭에 앉아 햇볕을 쬡니다. 읽었습니다. 흙 값 삶 훑다 뷁");
    text(3, 7, "line glyphs 128-147:");
    for (uint8_t code = 128; code < 148; ++code) drv_put_char(uint16_t(25 + 2 * (code - 128)), 7, code);
    // Page 0: a little table of joined box pieces.
    text(3, 9, "0 그림/괘선:");
    const uint8_t top[] = {0x8C, 0x80, 0x80, 0xAC, 0x80, 0x80, 0x90}, mid[] = {0x9C, 0x80, 0x80, 0xBC, 0x80, 0x80, 0xA4},
                  bottom[] = {0x94, 0x80, 0x80, 0xB4, 0x80, 0x80, 0x98};
    for (int k = 0; k < 7; ++k) {
        drv_put_hangul(uint16_t(17 + 2 * k), 9, uint16_t(top[k] << 8 | 0xD4));
        drv_put_hangul(uint16_t(17 + 2 * k), 10, uint16_t(mid[k] << 8 | 0xD4));
        drv_put_hangul(uint16_t(17 + 2 * k), 11, uint16_t(bottom[k] << 8 | 0xD4));
    }
    for (int k = 0; k < 12; ++k) drv_put_hangul(uint16_t(34 + 2 * k), 10, uint16_t((0xD0 + k) << 8 | 0xD4));
    text(3, 13, "1 도형/마크: ※☆★○●◎◇◆□■△▲▽▼→←↑↓");
    text(3, 14, "2 영문/한글: ＡＢＣｘｙｚ１２３");
    ks_symbols(35, 14, 4, 1, 14);
    text(3, 15, "3 로마/괘선: ⅠⅡⅢⅰⅱⅲΑΒΓαβγ─│┌┐└┘┼");
    text(3, 16, "4 기호/라틴: ㎕㎖㎗ℓ㎘㏄㎣㉠㉡㉢ⓐⓑ①②ÆÐ");
    text(3, 17, "5 라틴/일본: ⒜⒝⑴⑵½⅓¹²あいうえおかき");
    text(3, 18, "6 일/러시아: アイウエオカキАБВГДабвгд");
    text(3, 22, "벡 자형 목록 관리기: 한글과 English가 함께");

    const char* wanted = std::getenv("VEK_SCREENSHOT");
    std::string path = wanted ? wanted : dir.file("screen.png");
    type_keys("snap:" + path + " Enter");
    get_key();
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(read_png_pixels(path, &w, &h, &pixels));
    ASSERT_EQ(w, screen().width());
    ASSERT_EQ(h, screen().height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(pixels[size_t(y * w + x)] != 0, screen().pixel(x, y)) << x << "," << y;
    // Letters come from the English font, syllables from Unifont's own glyphs.
    std::vector<uint8_t> eng = built_font("VEK.ENG");
    auto a = cell(3, 2);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), eng.begin() + 'A' * 16));
    Picture dak{};
    auto l = cell(14, 5), r = cell(15, 5);
    for (size_t k = 0; k < 16; ++k) dak[2 * k] = l[k], dak[2 * k + 1] = r[k];
    EXPECT_EQ(dak, unifont().at(U'닭').bits);
}

}  // namespace

namespace {

// The Baekmuk fonts in the composed-glyph form: every syllable without a final as drawn, those
// with a final from two final sets, so their finals sit less well than in the source.
TEST(Screenshot, BaekmukFontsInTheComposedGlyphForm) {
    reset_machine();
    TempDir dir;
    start_test_screen();
    drv_attribute = 0;
    for (const char* name : {"VEK.ENG", "VEK.LIN"}) dir.write(name, built_font(name));
    ASSERT_EQ(load_line_glyphs("VEK.LIN"), 1);
    ASSERT_EQ(load_english_font("VEK.ENG"), 1);
    const char* fonts[] = {"VEK.KOR", "UNIGLYPH.KOR", "BATANG.KOR", "GULIM.KOR", "DOTUM.KOR", "HEADLINE.KOR"};
    uint16_t row = 1;
    for (const char* name : fonts) {
        dir.write(name, built_font(name));
        ASSERT_EQ(load_korean_font(name), 1) << name;
        text(2, row, name);
        text(16, row, "가나다라 마바사 고구려 | 닭 꽃밭 햇볕 읽었습니다 흙 값 삶 뷁");
        row = uint16_t(row + 2);
    }
    const char* wanted = std::getenv("VEK_BAEKMUK_SCREENSHOT");
    std::string path = wanted ? wanted : dir.file("baekmuk.png");
    type_keys("snap:" + path + " Enter");
    get_key();
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(read_png_pixels(path, &w, &h, &pixels));
    EXPECT_EQ(w * h, screen().width() * screen().height());
}

}  // namespace
