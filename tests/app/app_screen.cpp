/*
 * Gives screen tests a repeatable starting screen and list contents, and checks cells by comparing
 * their 16 bytes with a known pattern or with what the driver draws itself. start_app_screen has
 * to run first, since the other helpers rely on the loaded driver and its screen size. Helpers
 * that change drv_attribute put it back.
 */
#include "app_screen.h"

#include <cstring>
#include <random>

#include "app/font_library.h"
#include "app/main_screen.h"
#include "driver/headless/headless.h"
#include "screen/driver_calls.h"
#include "screen/text.h"
#include "screen/video_driver.h"
#include "support/iconv_johab.h"

// Clears the bottom-left cell to learn the byte, then restores its 16 rows, so a check can run
// between drawing steps.
uint8_t blank_byte(uint16_t attribute) {
    uint16_t saved = drv_attribute;
    auto before = cell(0, last_row);
    drv_attribute = attribute;
    drv_clear_region(0, last_row, 0, last_row);
    uint8_t b = cell(0, last_row)[0];
    // Put the cell back as it was.
    for (int r = 0; r < 16; ++r) screen().cell_byte(0, last_row, r) = before[size_t(r)];
    drv_attribute = saved;
    return b;
}

void start_app_screen() {
    start_test_screen();
    // The fixed seed gives the same noise in every run.
    std::mt19937 rng(42);
    uint8_t* hangul = far_bytes(video_driver.hangul_glyph_table, HANGUL_GLYPH_TABLE_SIZE);
    uint8_t* symbols = far_bytes(video_driver.symbol_font_buffer, SYMBOL_FONT_BUFFER_SIZE);
    for (uint32_t i = 0; i < HANGUL_GLYPH_TABLE_SIZE; ++i) hangul[i] = uint8_t(rng());
    for (uint32_t i = 0; i < SYMBOL_FONT_BUFFER_SIZE; ++i) symbols[i] = uint8_t(rng());
    list_areas[0].bottom = list_areas[1].bottom = uint16_t(last_row - 2);
}

// The sum wraps at 256: area 1, slot 2, byte 20 gives 376, stored as 120. As 7 is odd, slots of
// one list less than 256 apart differ at every byte position.
uint8_t picture_byte(uint16_t area, uint16_t slot, int i) { return uint8_t(area * 101 + slot * 7 + i * 13 + 1); }

// Changes only the list data and draws nothing; entries beyond count keep what they held.
void fill_list(uint16_t area, uint16_t count) {
    FontList& list = font_list();
    for (uint16_t i = 0; i < count; ++i) {
        std::snprintf(list.names[area][i], 13, "F%u.%s", unsigned(i), area == 0 ? "KOR" : "ENG");
        for (int b = 0; b < 192; ++b) list.pictures[area][i][b] = picture_byte(area, i, b);
    }
    list.count[area] = count;
}

// Johab text takes one cell per byte, so three Hangul cover six cells. The old cells must all be
// read before put_text overwrites them. After a mismatch the screen holds the expected text, and a
// repeated check would succeed.
bool shows_text(uint16_t col, uint16_t row, const std::string& utf8, uint16_t attribute) {
    std::string johab = utf8_to_johab(utf8);
    size_t cells = johab.size();
    std::vector<std::array<uint8_t, 16>> shown, drawn;
    for (size_t c = 0; c < cells; ++c) shown.push_back(cell(int(col + c), row));
    uint16_t saved = drv_attribute;
    drv_attribute = attribute;
    put_text(col, row, johab.c_str());
    drv_attribute = saved;
    for (size_t c = 0; c < cells; ++c) drawn.push_back(cell(int(col + c), row));
    return shown == drawn;
}

bool shows_picture_cell(uint16_t col, uint16_t row, uint16_t area, uint16_t slot, int c) {
    auto got = cell(col, row);
    for (int r = 0; r < 16; ++r)
        if (got[size_t(r)] != picture_byte(area, slot, c * 16 + r)) return false;
    return true;
}

bool cell_is_blank(uint16_t col, uint16_t row, uint16_t attribute) {
    uint8_t b = blank_byte(attribute);
    for (uint8_t x : cell(col, row))
        if (x != b) return false;
    return true;
}

// Nothing here clears the log, so beeps of successive runs add up.
int beeps() {
    const std::string& log = headless_tone_log();
    int n = 0;
    for (size_t p = log.find("5000/50"); p != std::string::npos; p = log.find("5000/50", p + 1)) ++n;
    return n;
}
