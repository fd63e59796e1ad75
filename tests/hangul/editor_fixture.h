// Shared set-up of the line-editor tests: a headless screen with distinct two-byte glyphs, and
// helpers that run an editor on a key script.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "hangul/hangul_input.h"
#include "hangul/line_editor.h"
#include "hangul/line_model.h"
#include "keyboard/input_mode.h"
#include "platform/bios.h"
#include "platform/far_memory.h"
#include "screen/driver_calls.h"
#include "screen/johab.h"
#include "screen/text.h"
#include "screen/video_driver.h"
#include "screen/attr_stack.h"
#include "screen/windows.h"
#include "support/iconv_johab.h"
#include "support/machine.h"

inline constexpr auto NAME_PROMPT = to_johab("사용하실 자형의 이름을 써주세요.");

enum class Editor { hangul, file };

struct EditOutcome {
    uint16_t result;
    std::string text;
};

class EditorTest : public ::testing::Test {
protected:
    TempDir dir;
    static constexpr size_t BUFFER = 300;
    char buffer[BUFFER];

    void SetUp() override {
        reset_machine();
        start_test_screen();
        fill_two_byte_fonts();
        keyboard_layout = 2;
    }

    // Pseudo-random glyphs, so that every Hangul syllable and symbol looks different.
    static void fill_two_byte_fonts() {
        uint32_t x = 12345;
        auto fill = [&](FarPtr p, uint32_t n) {
            uint8_t* bytes = far_bytes(p, n);
            for (uint32_t i = 0; i < n; ++i) bytes[i] = uint8_t((x = x * 1103515245u + 12345u) >> 16);
        };
        fill(video_driver.hangul_glyph_table, HANGUL_GLYPH_TABLE_SIZE);
        fill(video_driver.symbol_font_buffer, SYMBOL_FONT_BUFFER_SIZE);
    }

    void load_buffer(const std::string& initial) {
        std::memset(buffer, 0x5A, sizeof buffer);
        std::memcpy(buffer, initial.c_str(), initial.size() + 1);
    }

    uint16_t call(Editor e, uint16_t max, const char* prompt) {
        return e == Editor::hangul ? edit_hangul_line(prompt, buffer, max) : edit_file_name(prompt, buffer, max);
    }

    // Runs a whole edit; the script must end it.
    EditOutcome edit(Editor e, const std::string& initial, const std::string& keys, uint16_t max = 79,
                     const char* prompt = NAME_PROMPT.c_str()) {
        load_buffer(initial);
        type_keys(keys);
        uint16_t result = call(e, max, prompt);
        return {result, std::string(buffer)};
    }

    // Keeps the screen as the program's first look after each key finds it: the key's effect,
    // before the blinking cursor is drawn in its place.
    class ScreenAfterKey : public BiosInputSource {
    public:
        ScreenAfterKey() : inner_(bios_input_source()) { bios_set_input_source(this); }
        ~ScreenAfterKey() override { bios_set_input_source(inner_); }
        void wait_for_input() override { inner_->wait_for_input(); }
        void deliver_pending() override {
            shown = screen_copy();
            inner_->deliver_pending();
        }
        std::vector<uint8_t> shown;

    private:
        BiosInputSource* inner_;
    };

    // Runs an edit until the key script runs out, leaving the editor's state to be inspected,
    // and the screen as the last key left it (without the cursor the wait then draws). The
    // window and the attribute stack of an edit broken off before are forgotten first.
    void edit_until_keys_end(Editor e, const std::string& initial, const std::string& keys,
                             const char* prompt = NAME_PROMPT.c_str()) {
        window_area_used = 0;
        window_top = FarPtr{};
        attr_stack_reset();
        load_buffer(initial);
        type_keys(keys);
        ScreenAfterKey after_key;
        EXPECT_THROW(call(e, 79, prompt), KeyScriptEnded);
        Framebuffer& fb = screen();
        if (after_key.shown.empty()) return;
        for (int y = 0; y < fb.height(); ++y)
            for (int col = 0; col < fb.columns(); ++col)
                fb.cell_byte(col, y / 16, y % 16) = after_key.shown[size_t(y) * fb.columns() + size_t(col)];
    }

    // What a Johab text looks like drawn from the first cell of a row (with attribute 1, as the
    // editor draws), one entry per cell. Drawn on the top row, which the tests keep free.
    static std::vector<std::array<uint8_t, 16>> drawn(const std::string& johab) {
        uint16_t saved = drv_attribute;
        drv_attribute = 1;
        drv_clear_region(0, 0, last_col, 0);
        put_text(0, 0, johab.c_str());
        std::vector<std::array<uint8_t, 16>> cells;
        for (size_t i = 0; i < johab.size(); ++i) cells.push_back(cell(int(i), 0));
        drv_clear_region(0, 0, last_col, 0);
        drv_attribute = saved;
        return cells;
    }

    static std::array<uint8_t, 16> inverted(std::array<uint8_t, 16> c) {
        for (uint8_t& b : c) b = uint8_t(~b);
        return c;
    }

    // The text row of the editor shows `johab` from column col; the first `selected` cells
    // inverted.
    static void expect_row(uint16_t col, uint16_t row, const std::string& johab, size_t selected = 0) {
        auto cells = drawn(johab);
        for (size_t i = 0; i < cells.size(); ++i) {
            auto want = i < selected ? inverted(cells[i]) : cells[i];
            EXPECT_EQ(cell(int(col + i), row), want) << "cell " << col + i;
        }
    }
};
