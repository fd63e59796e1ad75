// The deepest nesting of windows, the file selector in a subdirectory too big to list with its
// message over it, fits the 30,000-byte window save area on the largest screen the driver
// loader accepts; one row more is refused at load. Without that bound the message was not
// shown and the screen under it not restored.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

#include "app/startup.h"
#include "driver/headless/headless.h"
#include "driverformat/image_format.h"
#include "files/file_dialog.h"
#include "screen/driver_calls.h"
#include "screen/video_driver.h"
#include "screen/windows.h"
#include "support/machine.h"

namespace {

int open_windows() {
    int n = 0;
    for (FarPtr p = window_top; !p.is_null(); p = read_window_record(p).previous) ++n;
    return n;
}

bool load_driver(uint16_t last_col, uint16_t last_row) {
    drvimg::Settings s;
    s.backend = drvimg::Backend::headless;
    std::vector<uint8_t> image = drvimg::build(s);
    image[2] = uint8_t(last_col), image[3] = uint8_t(last_col >> 8);
    image[4] = uint8_t(last_row), image[5] = uint8_t(last_row >> 8);
    std::ofstream("vekvideo.drv", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    return load_video_driver("vekvideo.drv") == 1;
}

TEST(WindowRoom, DeepestNestingFitsTheLargestScreenAccepted) {
    struct Geometry {
        uint16_t last_col, last_row;
    } geometries[] = {{79, 24}, {79, 29}, {DRIVER_MAX_LAST_COL, DRIVER_MAX_LAST_ROW}};
    for (const Geometry& g : geometries) {
        reset_machine();
        TempDir dir;
        mkdir(dir.file("SUB").c_str(), 0755);
        for (int i = 0; i < 520; ++i) dir.write("SUB/F" + std::to_string(i) + ".KOR", {1});
        ASSERT_TRUE(load_driver(g.last_col, g.last_row)) << g.last_col << " x " << g.last_row;
        ASSERT_EQ(allocate_window_area(), 1);
        fill_test_english_font();
        headless_set_script_end([] { throw KeyScriptEnded(); });
        drv_init_screen();
        drv_clear_screen();
        // Into SUB: the listing fills up and "Too big directory" waits for a key.
        type_keys("Down Enter");
        char path[80] = "*.*";
        EXPECT_THROW(select_file(path), KeyScriptEnded);
        // The top and bottom rows, the list window and the message window.
        EXPECT_EQ(open_windows(), 4) << g.last_col << " x " << g.last_row;
        // And the bottom-row prompt of the message parks its row above them.
        EXPECT_LE(window_area_used + (g.last_col + 1u) * 16u, WINDOW_SAVE_AREA_SIZE) << g.last_col << " x " << g.last_row;
        reset_machine();
    }
    reset_machine();
    TempDir dir;
    EXPECT_FALSE(load_driver(79, DRIVER_MAX_LAST_ROW + 1));
    reset_machine();
}

}  // namespace
