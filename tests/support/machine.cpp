/*
 * Builds and clears the emulated machine that the tests run on, and reads its screen back. A test
 * needs a TempDir first, because start_test_screen writes the driver file into the current
 * directory and loads it from there. Loading provides the font buffer that is then filled with
 * computed glyphs, which tests can predict through test_glyph_row.
 */
#include "support/machine.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/program_reset.h"
#include "app/startup.h"
#include "driver/driver.h"
#include "driver/headless/headless.h"
#include "driverformat/image_format.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "platform/far_memory.h"
#include "platform/pc_reset.h"
#include "screen/driver_calls.h"
#include "screen/video_driver.h"

TempDir::TempDir() {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) previous_cwd_ = cwd;
    std::string tmpl = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : "/tmp") + "/vektest.XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
    if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
    // Runs after the change of directory, and again in the destructor once the old directory is
    // back.
    dos_paths_reset();
}

TempDir::~TempDir() {
    dos_files_reset();
    if (!previous_cwd_.empty() && chdir(previous_cwd_.c_str()) != 0) {
    }
    // The chmod comes first because rm cannot empty a directory whose write or search permission a
    // test has removed.
    std::string cmd = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    if (std::system(cmd.c_str()) != 0) {
    }
    dos_paths_reset();
}

void TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(file(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> TempDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    return std::vector<uint8_t>(text.begin(), text.end());
}

void reset_machine() {
    driver_reset();
    headless_reset();
    pc_reset();
    program_reset();
}

bool load_test_driver(uint8_t rows) {
    drvimg::Settings s;
    s.backend = drvimg::Backend::headless;
    s.rows = rows;
    std::vector<uint8_t> image = drvimg::build(s);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the driver is loaded.
    std::ofstream("vekvideo.drv", std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                           std::streamsize(image.size()));
    return load_video_driver("vekvideo.drv") == 1;
}

// Gives each row of a glyph a computed byte, cut to 8 bits. For 'A' (65), row 1: 65 * 37 + 11 + 1
// = 2417, low byte 0x71, and XOR 0x10 gives 0x61. Space stays blank.
uint8_t test_glyph_row(uint8_t code, int row) {
    if (code == ' ') return 0;
    return uint8_t((code * 37 + row * 11 + 1) ^ (row << 4));
}

void fill_test_english_font() {
    uint8_t* font = far_bytes(video_driver.english_font_buffer, 148 * 16);
    for (int code = 0; code < 148; ++code)
        for (int r = 0; r < 16; ++r) font[code * 16 + r] = test_glyph_row(uint8_t(code), r);
}

void start_test_screen(uint8_t rows) {
    if (!load_test_driver(rows)) throw std::runtime_error("driver not loaded");
    if (allocate_window_area() != 1) throw std::runtime_error("no window area");
    fill_test_english_font();
    headless_set_script("");
    // When the keys run out, the exception ends the wait, so a test that typed too few does not
    // hang.
    headless_set_script_end([] { throw KeyScriptEnded(); });
    drv_init_screen();
    drv_clear_screen();
}

void type_keys(const std::string& script) {
    std::string error;
    // A script that does not parse stops the test here instead of showing up later as missing
    // keys.
    if (!headless_set_script(script, &error)) throw std::invalid_argument(error);
}

Framebuffer& screen() {
    Framebuffer* fb = driver_framebuffer();
    if (!fb) throw std::runtime_error("no driver screen");
    return *fb;
}

std::array<uint8_t, 16> cell(int col, int row) {
    std::array<uint8_t, 16> out{};
    for (int r = 0; r < 16; ++r) out[size_t(r)] = screen().cell_byte(col, row, r);
    return out;
}

// Copies one byte per column for each pixel line, from the top: 80 columns by 25 rows give 80 *
// 400 = 32,000 bytes.
std::vector<uint8_t> screen_copy() {
    Framebuffer& fb = screen();
    std::vector<uint8_t> out;
    for (int y = 0; y < fb.height(); ++y) out.insert(out.end(), fb.pixel_row(y), fb.pixel_row(y) + fb.columns());
    return out;
}
