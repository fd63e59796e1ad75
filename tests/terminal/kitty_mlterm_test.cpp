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
struct Place {
    int x0 = 0, y0 = 0, difference = 1 << 30;
};
Place best_place(const Shot& s, const std::vector<uint8_t>& expected) {
    Place best;
    for (int y0 = 0; y0 <= 4; ++y0)
        for (int x0 = 0; x0 <= 4; ++x0) {
            int d = picture_difference(s, expected, x0, y0);
            if (d < best.difference) best = {x0, y0, d};
        }
    return best;
}

// The picture at the start and after the keys (typed with xdotool) equals the headless
// driver's after the same keys (as a key script); then the manager leaves. After the keys the
// display-name editor's cursor blinks: either phase will do.
void check_picture_after_keys(Emulator& term, const Home& home, const std::string& name, const std::vector<std::string>& keys,
                              const std::string& script) {
    std::vector<uint8_t> start = headless_picture(home.dir.path(), "");
    std::vector<uint8_t> after = headless_picture(home.dir.path(), script);
    ASSERT_FALSE(start.empty());
    ASSERT_FALSE(after.empty());
    Shot s;
    Place place;
    EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return (place = best_place(shot, start)).difference == 0; }, 20000, &s))
        << name << ": " << place.difference << " pixels differ at the start";
    keep_shot(s, name + "-start");
    term.keys(keys);
    EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return shows_picture(shot, after, place.x0, place.y0); }, 10000, &s))
        << name << ": " << picture_difference(s, after, place.x0, place.y0) << " pixels differ after " << script;
    keep_shot(s, name + "-after");
    term.keys({"Escape"});
    if (term.leave(10000) == -1) {
        keep_shot(term.shot(), name + "-not-left");
        ADD_FAILURE() << name << " did not end after Alt-X y; it still runs: " << term.children();
    }
}

// Down Down Tab, then the display-name editor (three-set Hangul) and keypad 1 and 2.
const std::vector<std::string> KEYS = {"Down", "Down", "Tab", "Tab", "Insert", "Return", "Return", "KP_1", "KP_2"};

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
    // kitty's own files go beside the home (inside, they would show in the file selector).
    std::string own = home.dir.path() + ".kitty";
    ASSERT_EQ(std::system(("mkdir -p '" + own + "'").c_str()), 0);
    {
        Emulator term(x, home.dir.path(), title, argv,
                      {"LIBGL_ALWAYS_SOFTWARE=1", "KITTY_CONFIG_DIRECTORY=" + own, "XDG_CACHE_HOME=" + own,
                       "XDG_CONFIG_HOME=" + own});
        ASSERT_NE(term.window(), 0u) << "no kitty window";
        // kitty tells the keypad's keys by their own codes: digits, not the main row's jamo.
        check_picture_after_keys(term, home, "kitty", KEYS, "Down Down Tab Tab Ins Enter Enter KP1 KP2");
    }
    EXPECT_EQ(std::system(("rm -rf '" + own + "'").c_str()), 0);
}

TEST(Mlterm, SixelPatchesPixelExact) {
    ASSERT_TRUE(have_program("mlterm")) << "mlterm is not installed (scripts/install-deps.sh installs it)";
    Home home;
    XSession x;
    std::string title = "vek-mlterm";
    std::vector<std::string> argv = {"/usr/bin/mlterm", "--sb=false", "-g", "82x26", "-T", title, "-e"};
    for (const std::string& c : manager_command()) argv.push_back(c);
    std::string own = home.dir.path() + ".mlterm";  // mlterm's own files, beside the home
    ASSERT_EQ(std::system(("mkdir -p '" + own + "'").c_str()), 0);
    {
        Emulator term(x, home.dir.path(), title, argv, {"HOME=" + own});
        ASSERT_NE(term.window(), 0u) << "no mlterm window";
        // mlterm sends the keypad's keys as the main row's: the three-set layout types jamo.
        check_picture_after_keys(term, home, "mlterm", KEYS, "Down Down Tab Tab Ins Enter Enter 1 2");
    }
    EXPECT_EQ(std::system(("rm -rf '" + own + "'").c_str()), 0);
}
