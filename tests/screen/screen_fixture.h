// Shared set-up of the screen tests: a headless screen with a busy background, so that any
// cell a routine touches (or fails to restore) shows, and ways to look at the screen while a
// dialog waits for a key.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "support/machine.h"

// Fills every cell with a pattern of its own.
void fill_background();
// Fills the Hangul glyph table with a pattern that differs from glyph to glyph.
void fill_hangul_table();
// Puts a screen_copy back.
void set_screen(const std::vector<uint8_t>& copy);
bool cell_is(int col, int row, uint8_t value);
// The cells (col, row) of two screen copies that differ, as "col,row" words.
std::vector<std::string> changed_cells(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// Runs a hook each time the program finds the key buffer empty, then lets the headless
// script deliver its next key. The hook thus sees the screen as the program shows it while
// it waits.
class KeyWaitHook : public BiosInputSource {
public:
    explicit KeyWaitHook(std::function<void()> hook);
    ~KeyWaitHook() override;
    void wait_for_input() override;

private:
    BiosInputSource* inner_;
    std::function<void()> hook_;
};

class ScreenTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TempDir dir_;
};
