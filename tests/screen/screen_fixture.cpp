/*
 * Puts the test screen into a known state and reports which character cells, 16 pixel lines high,
 * differ between two copies of it. A copy holds one byte per column and pixel line, top line
 * first; set_screen and changed_cells both index it that way, so it must come from a screen of the
 * present size. ScreenTest::SetUp paints the background last because start_test_screen ends by
 * clearing the screen.
 */
#include "screen_fixture.h"

#include "driver/framebuffer.h"
#include "platform/far_memory.h"
#include "screen/driver_calls.h"
#include "screen/video_driver.h"

void fill_background() {
    Framebuffer& fb = screen();
    for (int row = 0; row < fb.rows(); ++row)
        for (int col = 0; col < fb.columns(); ++col)
            for (int r = 0; r < 16; ++r) fb.cell_byte(col, row, r) = uint8_t(col * 7 + row * 31 + r * 13 + 5);
}

void fill_hangul_table() {
    uint8_t* table = far_bytes(video_driver.hangul_glyph_table, HANGUL_GLYPH_TABLE_SIZE);
    for (uint32_t i = 0; i < HANGUL_GLYPH_TABLE_SIZE; ++i) table[i] = uint8_t((i / 32) * 3 + (i % 32) * 17 + 1);
}

void set_screen(const std::vector<uint8_t>& copy) {
    Framebuffer& fb = screen();
    for (int y = 0; y < fb.height(); ++y)
        for (int col = 0; col < fb.columns(); ++col)
            fb.cell_byte(col, y / 16, y % 16) = copy[size_t(y) * fb.columns() + size_t(col)];
}

bool cell_is(int col, int row, uint8_t value) {
    for (uint8_t b : cell(col, row))
        if (b != value) return false;
    return true;
}

std::vector<std::string> changed_cells(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Framebuffer& fb = screen();
    std::vector<std::string> out;
    for (int row = 0; row < fb.rows(); ++row)
        for (int col = 0; col < fb.columns(); ++col) {
            bool differs = false;
            for (int r = 0; r < 16; ++r) {
                // On 80 columns, cell (5, 3) starts at byte (3 * 16 + 0) * 80 + 5 = 3845, and its
                // 16 bytes lie 80 apart.
                size_t i = size_t(row * 16 + r) * fb.columns() + size_t(col);
                if (a[i] != b[i]) differs = true;
            }
            if (differs) out.push_back(std::to_string(col) + "," + std::to_string(row));
        }
    return out;
}

KeyWaitHook::KeyWaitHook(std::function<void()> hook) : inner_(bios_input_source()), hook_(std::move(hook)) {
    bios_set_input_source(this);
}

KeyWaitHook::~KeyWaitHook() {
    // The swap is undone only while this hook is still the installed source; one set since then
    // stays in place.
    if (bios_input_source() == this) bios_set_input_source(inner_);
}

void KeyWaitHook::wait_for_input() {
    if (hook_) hook_();
    if (inner_) inner_->wait_for_input();
}

void ScreenTest::SetUp() {
    reset_machine();
    start_test_screen();
    drv_attribute = 0;
    fill_background();
}

void ScreenTest::TearDown() { reset_machine(); }
