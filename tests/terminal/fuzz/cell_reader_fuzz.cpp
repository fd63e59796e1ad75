// libFuzzer target: the terminal's cell reader on screens drawn with any driver operations and
// any pixels, in the shipped fonts. Every row must read as one entry per cell, in valid UTF-8,
// every wide character followed by its empty right half; a letter or digit drawn whole with
// attribute 0 or 1 and not drawn over since must read as itself, reversed for attribute 1.
//
// Input: operations of 7 bytes: kind, column, row, a 16-bit code, two more bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/terminal/cell_reader.h"
#include "driver/driver.h"
#include "fonts/english_fonts.h"
#include "fonts/korean_font.h"
#include "fuzz/fuzz_support.h"
#include "screen/driver_calls.h"
#include "screen/video_driver.h"
#include "support/machine.h"

namespace {

constexpr int COLS = 80, ROWS = 25;

CellReader* reader = nullptr;
size_t runs = 0;

// The reader keeps what it has guessed; a fresh one now and then keeps that bounded.
void fresh_reader() {
    delete reader;
    reader = new CellReader;
    reader->update_fonts(driver_font_buffers());
}

FUZZ_ORACLE bool valid_utf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

bool plain_letter(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    auto op = [](uint8_t kind, uint8_t col, uint8_t row, uint16_t code, uint8_t a = 0, uint8_t b = 0) {
        return std::string{char(kind), char(col), char(row), char(code & 0xFF), char(code >> 8), char(a), char(b)};
    };
    fuzz_write_seeds_if_asked({
        op(0, 1, 1, 'H') + op(0, 2, 1, 'i') + op(1, 4, 1, 0x61B0) + op(2, 0, 3, 0, 20, 5) + op(3, 1, 1, 0),
        op(5, 10, 10, 1) + op(0, 10, 10, 'x') + op(1, 78, 2, 0x80D9) + op(4, 30, 4, 0, 40, 8) + op(6, 5, 5, 0xFF00),
        op(0, 79, 24, 'Z') + op(1, 79, 24, 0x4188) + op(6, 0, 0, 0x1234, 0x56, 0x78),
    });
    fuzz_work_directory(argc, argv);
    reset_machine();
    start_test_screen();
    std::string home = VEK_HOME_DIR;
    if (std::system(("cp " + home + "/VEK.* .").c_str()) != 0) std::abort();
    fuzz_check(load_line_glyphs("VEK.LIN") == 1 && load_english_font("VEK.ENG") == 1 &&
                   load_symbol_font("VEK.GRF") == 1 && load_korean_font("VEK.KOR") == 1,
               "the shipped fonts load");
    fresh_reader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (++runs % 5000 == 0) fresh_reader();
    FuzzInput in(data, size);
    Framebuffer& fb = screen();
    drv_attribute = 0;
    drv_clear_screen();
    // What each cell was last drawn with: a letter or digit and its attribute, or 0.
    std::vector<uint8_t> letter(COLS * ROWS, 0), attribute(COLS * ROWS, 0);
    auto forget = [&](int x1, int y1, int x2, int y2) {
        for (int y = std::max(y1, 0); y <= std::min(y2, ROWS - 1); ++y)
            for (int x = std::max(x1, 0); x <= std::min(x2, COLS - 1); ++x) letter[size_t(y * COLS + x)] = 0;
    };
    while (in.remaining() >= 7) {
        uint8_t kind = in.byte(), col = in.byte(), row = in.byte();
        uint16_t code = in.word();
        uint8_t a = in.byte(), b = in.byte();
        switch (kind % 7) {
            case 0:
                forget(col, row, col, row);
                drv_put_char(col, row, code & 0xFF);
                if (col < COLS && row < ROWS && plain_letter(uint8_t(code))) {
                    letter[size_t(row * COLS + col)] = uint8_t(code);
                    attribute[size_t(row * COLS + col)] = uint8_t(drv_attribute);
                }
                break;
            case 1: forget(col, row, col + 1, row); drv_put_hangul(col, row, code); break;
            case 2: forget(col, row, a, b); drv_invert_region(col, row, a, b); break;
            case 3: forget(col, row, col, row); drv_flip_english_cursor(col, row); break;
            case 4: forget(col, row, a, b + 1); drv_shadow_right(col, row, a, b); break;
            case 5: drv_attribute = code & 1; break;
            default:
                // Pixels no font drew.
                if (col < COLS && row < ROWS) {
                    forget(col, row, col, row);
                    for (int r = 0; r < 16; ++r) fb.cell_byte(col, row, r) = uint8_t(code >> (r % 8) ^ a * r ^ b);
                }
                break;
        }
    }
    for (int row = 0; row < ROWS; ++row) {
        std::vector<CellText> cells = reader->read_row(fb, row);
        fuzz_check(cells.size() == size_t(COLS), "one entry per cell");
        for (int x = 0; x < COLS; ++x) {
            const CellText& c = cells[size_t(x)];
            fuzz_check(valid_utf8(c.utf8) && valid_utf8(c.pad), "valid UTF-8");
            if (c.wide) {
                fuzz_check(x + 1 < COLS && cells[size_t(x + 1)].utf8.empty(), "a wide character's right half");
                ++x;
                continue;
            }
            fuzz_check(!c.utf8.empty(), "only a right half is empty");
            if (uint8_t l = letter[size_t(row * COLS + x)]) {
                fuzz_check(c.utf8 == std::string(1, char(l)), "a letter reads as itself");
                fuzz_check(c.reverse == (attribute[size_t(row * COLS + x)] == 1), "in its attribute");
            }
        }
    }
    return 0;
}
