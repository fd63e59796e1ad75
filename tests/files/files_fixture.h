// Shared set-up of the file selector tests: a temporary directory tree as drive C:, a headless
// screen, and ways to read back what the screen shows in the synthetic test font.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/bios.h"
#include "support/machine.h"

// A cell's character in the test font, and whether it is drawn inverted.
struct CellChar {
    char c = '?';  // '?' when the cell shows no printable ASCII glyph
    bool inverted = false;
};

inline CellChar read_cell(int col, int row) {
    auto bytes = cell(col, row);
    for (int code = 32; code < 127; ++code) {
        for (bool inverted : {false, true}) {
            bool all = true;
            for (int r = 0; r < 16 && all; ++r) {
                uint8_t want = test_glyph_row(uint8_t(code), r);
                if (inverted) want = uint8_t(~want);
                all = bytes[size_t(r)] == want;
            }
            if (all) return {char(code), inverted};
        }
    }
    return {};
}

// The characters of n cells from (col, row).
inline std::string screen_text(int col, int row, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += read_cell(col + k, row).c;
    return out;
}

// Trailing spaces removed.
inline std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Calls a hook each time the program finds the key buffer empty, before the script's next key.
class WaitHook : public BiosInputSource {
public:
    explicit WaitHook(std::function<void()> hook) : inner_(bios_input_source()), hook_(std::move(hook)) {
        bios_set_input_source(this);
    }
    ~WaitHook() override {
        if (bios_input_source() == this) bios_set_input_source(inner_);
    }
    void wait_for_input() override {
        hook_();
        if (inner_) inner_->wait_for_input();
    }

private:
    BiosInputSource* inner_;
    std::function<void()> hook_;
};

class FilesTest : public testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        start_test_screen();
    }
    void TearDown() override { reset_machine(); }

    void file(const std::string& name, size_t bytes = 10) const { dir_.write(name, std::vector<uint8_t>(bytes, 'x')); }
    void directory(const std::string& name) const { mkdir(dir_.file(name).c_str(), 0755); }
    bool exists(const std::string& name) const {
        struct stat st;
        return stat(dir_.file(name).c_str(), &st) == 0;
    }

    TempDir dir_;
};
