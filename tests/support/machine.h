// Test support: a fresh substitute PC in a temporary directory, with a headless driver loaded
// in-process and fonts of our own making in its buffers.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/framebuffer.h"

// Thrown by the headless back end when a test's key script runs out.
struct KeyScriptEnded : std::runtime_error {
    KeyScriptEnded() : std::runtime_error("key script ended") {}
};

// A temporary directory that is the working directory (and drive C:) while it lives.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::vector<uint8_t> read(const std::string& name) const;

private:
    std::string path_, previous_cwd_;
};

// Resets every layer to its power-on state.
void reset_machine();

// Writes a headless vekvideo.drv into the working directory and loads it; true on success.
bool load_test_driver(uint8_t rows = 25);
// Fills the English buffer (codes 0-147) with the pattern test_glyph_row gives.
void fill_test_english_font();
uint8_t test_glyph_row(uint8_t code, int row);

// A driver loaded, the window area allocated, test fonts in, the screen initialised and
// cleared, and key scripts that throw KeyScriptEnded when they run out.
void start_test_screen(uint8_t rows = 25);
// Gives the headless back end a key script (throws std::invalid_argument on a bad token).
void type_keys(const std::string& script);

Framebuffer& screen();
std::array<uint8_t, 16> cell(int col, int row);
// A copy of the whole framebuffer, for before/after comparisons.
std::vector<uint8_t> screen_copy();
