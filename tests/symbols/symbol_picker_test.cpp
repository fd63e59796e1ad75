// The symbol picker on the headless screen: its pages and grid codes, the cursor's wrap,
// gathering, the ways out, and the page and cell kept between calls.
#include <gtest/gtest.h>

#include <iconv.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "keyboard/keys.h"
#include "platform/far_memory.h"
#include "screen/attr_stack.h"
#include "screen/driver_calls.h"
#include "screen/johab.h"
#include "screen/text.h"
#include "screen/video_driver.h"
#include "screen/windows.h"
#include "support/iconv_johab.h"
#include "support/machine.h"
#include "symbols/symbol_picker.h"

namespace {

using Cell = std::array<uint8_t, 16>;

// glibc's converter from any encoding to UTF-8; empty when it cannot convert.
std::string to_utf8(const char* from, const std::string& in) {
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
    char out[16];
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size(), dst_left = sizeof out;
    char* dst = out;
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    return r == size_t(-1) ? std::string() : std::string(out, size_t(dst - out));
}

std::string code_text(uint16_t code) { return std::string{char(code & 0xFF), char(code >> 8)}; }

class PickerTest : public ::testing::Test {
protected:
    TempDir dir;

    void SetUp() override {
        reset_machine();
        start_test_screen();
        uint32_t x = 99;
        for (auto [p, n] : {std::pair{video_driver.hangul_glyph_table, HANGUL_GLYPH_TABLE_SIZE},
                            std::pair{video_driver.symbol_font_buffer, SYMBOL_FONT_BUFFER_SIZE}}) {
            uint8_t* bytes = far_bytes(p, n);
            for (uint32_t i = 0; i < n; ++i) bytes[i] = uint8_t((x = x * 1103515245u + 12345u) >> 16);
        }
    }

    uint16_t pick(const std::string& keys) {
        type_keys(keys);
        return pick_symbol();
    }

    // The windows and the attribute stack of a call broken off before are forgotten first.
    void pick_until_keys_end(const std::string& keys) {
        window_area_used = 0;
        window_top = FarPtr{};
        attr_stack_reset();
        type_keys(keys);
        EXPECT_THROW(pick_symbol(), KeyScriptEnded);
    }

    // A Johab text as drawn with the attribute, cell by cell (on the top row, kept free).
    static std::vector<Cell> drawn(uint16_t attribute, const std::string& johab) {
        uint16_t saved = drv_attribute;
        drv_attribute = attribute;
        drv_clear_region(0, 0, last_col, 0);
        put_text(0, 0, johab.c_str());
        std::vector<Cell> cells;
        for (size_t i = 0; i < johab.size(); ++i) cells.push_back(cell(int(i), 0));
        drv_clear_region(0, 0, last_col, 0);
        drv_attribute = saved;
        return cells;
    }

    static Cell flipped(Cell c, int first_row) {
        for (int r = first_row; r < 16; ++r) c[size_t(r)] = uint8_t(~c[size_t(r)]);
        return c;
    }

    static void expect_cells(uint16_t col, uint16_t row, const std::vector<Cell>& want) {
        for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(cell(int(col + i), row), want[i]) << "cell " << col + i;
    }
};

constexpr auto KEY_LINE = to_johab("사용글쇠  [Space] [+] [BackSp] [Return] [PaUp] [PaDn]");
const char* const TITLES_UTF8[] = {"그림/괘선", "도형/마크", "영문/한글", "로마/괘선", "기호/라틴", "라틴/일본", "일/러시아"};

}  // namespace

TEST_F(PickerTest, CodesOfTheGrid) {
    struct Case {
        uint16_t page, row, col, code;
    } cases[] = {
        {0, 0, 0, 0x80D4},  {0, 7, 15, 0xFFD4}, {0, 8, 0, 0x80D4},   {0, 11, 15, 0x80D4}, {0, 3, 5, 0xB5D4},
        {1, 0, 0, 0x31D9},  {1, 0, 1, 0x31D9},  {1, 4, 14, 0x7ED9},  {1, 4, 15, 0x91D9},  {1, 5, 14, 0xA0D9},
        {1, 5, 15, 0x31D9}, {1, 6, 0, 0x31D9},  {1, 6, 1, 0xA1D9},   {1, 11, 14, 0xFED9}, {1, 11, 15, 0x31D9},
        {6, 0, 1, 0x31DE},  {6, 11, 14, 0xFEDE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(symbol_cell_code(c.page, c.row, c.col), c.code) << c.page << " " << c.row << " " << c.col;
}

// Every cell of pages 1-6 is the KS X 1001 character of its place: page p holds rows 2p - 1
// (grid rows 0-5) and 2p (grid rows 6-11), 94 cells each after one empty cell. iconv must read
// the Johab code and the EUC-KR code of that place as the same character. Row 4, the jamo, is
// the exception: Johab writes the modern jamo as Hangul codes, and iconv does not read their
// places in this row.
TEST_F(PickerTest, PagesAreTheSymbolRowsOfTheCharacterSet) {
    int converted = 0;
    for (uint16_t page = 1; page <= 6; ++page)
        for (uint16_t i = 0; i < 12; ++i)
            for (uint16_t j = 0; j < 16; ++j) {
                int index = 16 * (i % 6) + j;  // 1-94 inside a row of the character set
                if (index == 0 || index == 95) {
                    EXPECT_EQ(symbol_cell_code(page, i, j), 0x31D9);
                    continue;
                }
                int ks_row = 2 * page - 1 + (i >= 6 ? 1 : 0);
                std::string euc{char(0xA0 + ks_row), char(0xA0 + index)};
                std::string johab = code_text(symbol_cell_code(page, i, j));
                std::string want = to_utf8("EUC-KR", euc), got = to_utf8("JOHAB", johab);
                if (ks_row == 4 && got.empty()) continue;
                EXPECT_EQ(got, want) << page << " " << i << " " << j;
                if (!want.empty()) ++converted;
            }
    EXPECT_GT(converted, 900);
    EXPECT_EQ(johab_to_utf8(code_text(0x31D9)), "\u3000");
}

TEST_F(PickerTest, TextsMatchIconv) {
    EXPECT_EQ(KEY_LINE.c_str(), utf8_to_johab("사용글쇠  [Space] [+] [BackSp] [Return] [PaUp] [PaDn]"));
    static constexpr decltype(to_johab("일/러시아")) TITLES[] = {
        to_johab("그림/괘선"), to_johab("도형/마크"), to_johab("영문/한글"), to_johab("로마/괘선"),
        to_johab("기호/라틴"), to_johab("라틴/일본"), to_johab("일/러시아")};
    for (int p = 0; p < 7; ++p) EXPECT_EQ(TITLES[p].c_str(), utf8_to_johab(TITLES_UTF8[p]));
}

// The first call opens on page 0, its title inverted, the cursor top left; the key line is on
// the bottom row.
TEST_F(PickerTest, FirstCallScreen) {
    pick_until_keys_end("");
    EXPECT_EQ(window_area_used, 13 + 80 * 16 + 13 + (77 - 32 + 3) * (18 - 3 + 2) * 16);
    for (uint16_t p = 0; p < 7; ++p) {
        auto title = drawn(1, utf8_to_johab(TITLES_UTF8[p]));
        if (p == 0)
            for (Cell& c : title) c = flipped(c, 0);
        expect_cells(34, uint16_t(4 + p), title);
    }
    for (uint16_t i = 0; i < 8; ++i) {
        std::string row;
        for (uint16_t j = 0; j < 16; ++j) row += code_text(uint16_t((16 * i + j) * 256 + 0x80D4));
        expect_cells(44, uint16_t(4 + i), drawn(0, row));
    }
    for (uint16_t r = 12; r <= 15; ++r) expect_cells(44, r, drawn(0, std::string(32, ' ')));
    std::string key_line = KEY_LINE.c_str();
    expect_cells(uint16_t(40 - (key_line.size() + 1) / 2), 24, drawn(0, key_line));
    // An empty gathered row: only the mark after it.
    Cell blank = drawn(0, " ")[0];
    expect_cells(44, 17, {flipped(blank, 14), flipped(blank, 14), blank});
}

TEST_F(PickerTest, ReturnGivesTheCodeUnderTheCursor) {
    struct Case {
        const char* keys;
        uint16_t code;
    } cases[] = {
        {"Enter", 0x80D4},
        {"Right Enter", 0x81D4},
        {"End Enter", 0x80D4},                     // page 0, row 11: empty, counts as the first code
        {"Down Down Down Down Down Down Down Down Enter", 0x80D4},
        {"Down Down Down Down Down Down Down Enter", 0xF0D4},
        {"PgDn Enter", 0x31D9},                    // page 1, (0, 0): the full-width space
        {"PgDn Right Enter", 0x31D9},
        {"PgDn Right Right Enter", 0x32D9},
        {"PgDn Space Space Space Enter", 0x33D9},  // the symbol under the cursor, not the row
        {"PgUp Right Enter", 0x31DE},              // before page 0 comes page 6
        {"PgUp PgDn Right Enter", 0x81D4},         // after page 6 comes page 0
        {"Ctrl-R Ctrl-C Ctrl-C End Left Enter", 0xFED9},
        {"Tab a Enter", 0x80D4},                   // other keys do nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        symbol_picker_reset();
        EXPECT_EQ(pick(c.keys), c.code);
        EXPECT_EQ(key_code, KEY_ENTER);
    }
}

// Left and Right run through the grid row by row, Up and Down column by column, and the
// whole grid wraps.
TEST_F(PickerTest, CursorWraps) {
    struct Case {
        uint16_t row, col;
        const char* key;
        uint16_t to_row, to_col;
    } cases[] = {
        {0, 0, "Left", 11, 15},  {0, 0, "Up", 11, 15},   {11, 15, "Right", 0, 0}, {11, 15, "Down", 0, 0},
        {3, 0, "Left", 2, 15},   {3, 15, "Right", 4, 0}, {0, 3, "Up", 11, 2},     {11, 3, "Down", 0, 4},
        {5, 5, "Ctrl-E", 4, 5},  {5, 5, "Ctrl-W", 4, 5}, {5, 5, "Ctrl-A", 4, 5},  {5, 5, "Ctrl-Left", 4, 5},
        {5, 5, "Ctrl-X", 6, 5},  {5, 5, "Ctrl-Z", 6, 5}, {5, 5, "Ctrl-F", 6, 5},  {5, 5, "Ctrl-Right", 6, 5},
        {5, 5, "Ctrl-S", 5, 4},  {5, 5, "Ctrl-D", 5, 6}, {5, 5, "Home", 0, 0},    {5, 5, "End", 11, 15},
        {3, 15, "Space", 4, 0},  {3, 15, "+", 3, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col) + " " + c.key);
        symbol_row = c.row;
        symbol_col = c.col;
        pick_until_keys_end(c.key);
        EXPECT_EQ(symbol_row, c.to_row);
        EXPECT_EQ(symbol_col, c.to_col);
        reset_machine();
        start_test_screen();
    }
}

TEST_F(PickerTest, MoveWithArgumentsOutsideTheGrid) {
    struct Case {
        uint16_t row, col, arg_col, arg_row, to_row, to_col;
    } cases[] = {
        {0, 0, 0xFFFF, 0, 11, 15}, {0, 0, 0, 0xFFFF, 11, 15}, {11, 15, 16, 11, 0, 0},
        {11, 15, 15, 12, 0, 0},    {4, 7, 4, 5, 5, 4},        {2, 0, 0xFFFF, 2, 1, 15},
    };
    for (const Case& c : cases) {
        symbol_row = c.row;
        symbol_col = c.col;
        move_symbol_cursor(c.arg_col, c.arg_row);
        EXPECT_EQ(symbol_row, c.to_row);
        EXPECT_EQ(symbol_col, c.to_col);
    }
}

// The gathered row shows its last 15 symbols once it holds more, with the mark behind them.
TEST_F(PickerTest, GatheredRow) {
    Cell blank = drawn(0, " ")[0];
    struct Case {
        int spaces;
        const char* more;
        size_t symbols;
    } cases[] = {{2, "", 2}, {15, "", 15}, {16, "", 16}, {20, "Backspace", 19}, {0, "Backspace", 0},
                 {3, "+ +", 5}, {130, "", 126}, {130, "+", 126}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.spaces) + " " + c.more);
        symbol_picker_reset();
        symbol_page = 1;
        symbol_col = 1;
        std::string keys;
        for (int i = 0; i < c.spaces; ++i) keys += "Space ";
        pick_until_keys_end(keys + c.more);
        std::string picked = picked_symbols;
        ASSERT_EQ(picked.size(), 2 * c.symbols);
        // What was gathered: the cells from (0, 1) on, in order (the last one repeated by +).
        for (size_t k = 0; k < picked.size() / 2 && k < size_t(c.spaces); ++k) {
            uint16_t cell_index = uint16_t(1 + k);
            EXPECT_EQ(picked.substr(2 * k, 2), code_text(symbol_cell_code(1, cell_index / 16, cell_index % 16)));
        }
        std::string shown = picked.size() <= 30 ? picked : picked.substr(picked.size() - 30);
        expect_cells(44, 17, drawn(0, shown));
        expect_cells(uint16_t(44 + shown.size()), 17, {flipped(blank, 14), flipped(blank, 14)});
        reset_machine();
        start_test_screen();
    }
}

// Esc and command keys give 0 whatever was gathered; every way out leaves the screen, the
// window area, the attribute and the attribute stack as they were.
TEST_F(PickerTest, WaysOut) {
    struct Case {
        const char* keys;
        uint16_t result, key;
    } cases[] = {
        {"Esc", 0, KEY_ESC},           {"Space Space Esc", 0, KEY_ESC},
        {"F2", 0, KEY_F2},             {"Space Right + Alt-X", 0, KEY_ALT_X},
        {"Right Enter", 0x81D4, KEY_ENTER},
    };
    for (uint16_t attribute : {0, 1})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.keys);
            symbol_picker_reset();
            drv_attribute = attribute;
            put_text(30, 5, "under the picker");
            put_text(0, 24, "bottom row");
            std::vector<uint8_t> before = screen_copy();
            EXPECT_EQ(pick(c.keys), c.result);
            EXPECT_EQ(key_code, c.key);
            EXPECT_EQ(screen_copy(), before);
            EXPECT_EQ(window_area_used, 0);
            EXPECT_EQ(attr_stack_top, 0);
            EXPECT_EQ(uint16_t(drv_attribute), attribute);
        }
}

// A second call opens on the page and cell where the first one ended, with nothing gathered.
TEST_F(PickerTest, SecondCallOpensWhereTheFirstEnded) {
    uint16_t first = pick("PgDn PgDn PgDn PgDn Right Down Space Enter");
    EXPECT_EQ(first, symbol_cell_code(4, 1, 2));
    pick_until_keys_end("");
    EXPECT_EQ(symbol_page, 4);
    EXPECT_EQ(symbol_row, 1);
    EXPECT_EQ(symbol_col, 2);
    EXPECT_STREQ(picked_symbols, "");
    auto title = drawn(1, utf8_to_johab(TITLES_UTF8[4]));
    for (Cell& c : title) c = flipped(c, 0);
    expect_cells(34, 8, title);
    expect_cells(34, 4, drawn(1, utf8_to_johab(TITLES_UTF8[0])));
    std::string row;
    for (uint16_t j = 0; j < 16; ++j) row += code_text(symbol_cell_code(4, 11, j));
    expect_cells(44, 15, drawn(0, row));
    reset_machine();
    start_test_screen();
    symbol_page = 4;
    symbol_row = 1;
    symbol_col = 2;
    EXPECT_EQ(pick("Enter"), first);
}
