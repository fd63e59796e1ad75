// The manager in kitty (kitty graphics in the driver's colours, its keyboard protocol) and in
// mlterm (sixel, changes sent as patches at the cursor): pictures pixel for pixel the headless
// driver's picture of the same keys.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "terminal/emulator.h"

namespace {

// The picture's place in the window: where it differs least from the expected one, within a
// few pixels of the corner (a margin the emulator keeps).
int best_difference(const Shot& s, const std::vector<uint8_t>& expected) {
    int best = 1 << 30;
    for (int y0 = 0; y0 <= 4; ++y0)
        for (int x0 = 0; x0 <= 4; ++x0) best = std::min(best, picture_difference(s, expected, x0, y0));
    return best;
}

void check_picture_after_keys(Emulator& term, const Home& home, const std::string& name) {
    std::vector<uint8_t> start = headless_picture(home.dir.path(), "");
    std::vector<uint8_t> moved = headless_picture(home.dir.path(), "Down Down Tab");
    ASSERT_FALSE(start.empty());
    ASSERT_FALSE(moved.empty());
    Shot s;
    EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return best_difference(shot, start) == 0; }, 20000, &s))
        << name << ": " << best_difference(s, start) << " pixels differ at the start";
    keep_shot(s, name + "-start");
    term.keys({"Down", "Down", "Tab"});
    EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return best_difference(shot, moved) == 0; }, 10000, &s))
        << name << ": " << best_difference(s, moved) << " pixels differ after Down Down Tab";
    keep_shot(s, name + "-moved");
    EXPECT_NE(term.leave(10000), -1) << name << " did not end after Alt-X y";
}

}  // namespace

TEST(Kitty, GraphicsInTheDriversColoursPixelExact) {
    ASSERT_TRUE(have_program("kitty")) << "kitty is not installed (scripts/install-deps.sh installs it)";
    Home home;
    XSession x;
    std::string title = "vek-kitty";
    std::vector<std::string> argv = {"/usr/bin/kitty", "--config", "NONE", "--title", title, "-o", "initial_window_width=720",
                                     "-o", "initial_window_height=500", "-o", "remember_window_size=no", "-o",
                                     "window_padding_width=0", "-o", "font_size=11"};
    for (const std::string& c : manager_command()) argv.push_back(c);
    Emulator term(x, home.dir.path(), title, argv,
                  {"LIBGL_ALWAYS_SOFTWARE=1", "KITTY_CONFIG_DIRECTORY=" + home.dir.path(),
                   "XDG_CACHE_HOME=" + home.dir.path(), "XDG_CONFIG_HOME=" + home.dir.path()});
    ASSERT_NE(term.window(), 0u) << "no kitty window";
    check_picture_after_keys(term, home, "kitty");
}

TEST(Mlterm, SixelPatchesPixelExact) {
    ASSERT_TRUE(have_program("mlterm")) << "mlterm is not installed (scripts/install-deps.sh installs it)";
    Home home;
    XSession x;
    std::string title = "vek-mlterm";
    std::vector<std::string> argv = {"/usr/bin/mlterm", "--sb=false", "-g", "82x26", "-T", title, "-e"};
    for (const std::string& c : manager_command()) argv.push_back(c);
    Emulator term(x, home.dir.path(), title, argv, {"HOME=" + home.dir.path()});
    ASSERT_NE(term.window(), 0u) << "no mlterm window";
    check_picture_after_keys(term, home, "mlterm");
}
