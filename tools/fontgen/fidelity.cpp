/*
 * Loads a font file through the program's own loader, draws the syllables from the resulting table
 * and compares them with a source. The working directory, far memory and video_driver are shared
 * by the whole process and changed here, so calls must not overlap.
 */
#include "fidelity.h"

#include <climits>
#include <stdexcept>
#include <unistd.h>

#include "fonts/korean_font.h"
#include "platform/dos_paths.h"
#include "platform/far_memory.h"
#include "screen/video_driver.h"

std::vector<Glyph16> draw_font_file(const std::string& dir, const std::string& name) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd) || chdir(dir.c_str()) != 0) throw std::runtime_error("cannot enter " + dir);
    // The substitute PC mounts drive C: on the directory the fonts are in.
    far_memory_reset();
    dos_paths_reset();
    video_driver.hangul_glyph_table = far_alloc(HANGUL_GLYPH_TABLE_SIZE);
    uint16_t loaded = load_korean_font(name.c_str());
    // The directory is restored before the loader's answer is checked, so a refused font does not
    // leave the process in dir.
    if (chdir(cwd) != 0) throw std::runtime_error("cannot return to " + std::string(cwd));
    dos_paths_reset();
    if (loaded != 1) throw std::runtime_error("the loader refuses " + name);
    const uint8_t* table = far_bytes(video_driver.hangul_glyph_table, HANGUL_GLYPH_TABLE_SIZE);
    std::vector<Glyph16> drawn = drawn_syllables(table);
    video_driver = VideoDriver{};
    return drawn;
}

Legibility measure_font_file(const std::string& dir, const std::string& name, const KoreanSource& source) {
    return measure_legibility(draw_font_file(dir, name), source, true);
}
