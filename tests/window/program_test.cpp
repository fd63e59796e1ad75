// The real manager in a window on Xvfb: the picture it shows against the headless driver's
// picture of the same screen, and leaving with real keys.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "driver/png_image.h"
#include "driverformat/image_format.h"
#include "support/machine.h"
#include "window/window_fixture.h"

namespace fs = std::filesystem;

namespace {

// divovevo's default colours
uint32_t rgb(const drvimg::Rgb& c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }
const uint32_t FOREGROUND = rgb(drvimg::Settings{}.foreground), BACKGROUND = rgb(drvimg::Settings{}.background);
constexpr const char* BANNER = "VEK Doza Rivuruder Version 1.2";

// Deterministic bytes for the fonts when the build has not made the real ones yet.
std::vector<uint8_t> pattern(size_t size, unsigned seed) {
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i) v[i] = uint8_t((i * 37 + seed * 11 + (i >> 4)) & 0xFF);
    return v;
}

// A home directory like the one the build makes, with a driver for the given back end.
void prepare_home(const TempDir& dir, const std::string& backend, int scale) {
    const char* fonts[] = {"VEK.KOR", "VEK.ENG", "VEK.LIN", "VEK.GRF"};
    bool complete = true;
    for (const char* f : fonts) complete = complete && fs::exists(home_dir() + "/" + f);
    if (complete) {
        for (const auto& entry : fs::directory_iterator(home_dir()))
            if (entry.is_regular_file()) fs::copy_file(entry.path(), dir.file(entry.path().filename().string()));
    } else {
        dir.write("vek.lin", pattern(320, 1));
        dir.write("vek.grf", pattern(37664, 2));
        dir.write("vek.eng", pattern(4096, 3));
        dir.write("vek.kor", pattern(12800, 4));
    }
    fs::remove(dir.file("vekvideo.drv"));
    ChildProcess divovevo({bin_dir() + "/divovevo", "--backend", backend, "--scale", std::to_string(scale), "-o",
                           "vekvideo.drv"},
                          dir.path());
    ASSERT_EQ(divovevo.wait(10000), 0) << "divovevo failed";
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The headless driver's picture of the screen at the first key wait after keys.
std::vector<uint8_t> headless_picture(const std::string& keys, int* w, int* h) {
    TempDir headless;
    prepare_home(headless, "headless", 1);
    ChildProcess run({bin_dir() + "/vekfont"}, headless.path(), {"VEK_KEYS=" + keys, "VEK_SCREEN=screen.png"});
    EXPECT_EQ(run.wait(20000), 3) << "the headless run did not end at a key wait";
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(read_png_pixels(headless.file("screen.png"), w, h, &pixels));
    return pixels;
}

// Window pixels that differ from the picture scaled up, once the window has shown it (or
// after a few seconds).
size_t differing_pixels(Window w, const std::vector<uint8_t>& expected, int ew, int eh, int scale) {
    size_t wrong = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        int ww = 0, wh = 0;
        std::vector<uint32_t> got = x_session().capture(w, &ww, &wh);
        if (ww != ew * scale || wh != eh * scale) {
            wrong = size_t(-1);
        } else {
            wrong = 0;
            for (int y = 0; y < wh; ++y)
                for (int x = 0; x < ww; ++x) {
                    uint32_t want = expected[size_t(y / scale) * ew + x / scale] ? FOREGROUND : BACKGROUND;
                    if (got[size_t(y) * ww + x] != want) ++wrong;
                }
        }
        if (wrong == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return wrong;
}

// Pixels of the window that are not the picture at the largest whole scale that fits,
// centred on black, once the window shows it (or after a few seconds); the scale it used.
size_t differing_fitted(XSession& x, Window w, const std::vector<uint8_t>& expected, int ew, int eh, int* scale,
                        int* ww, int* wh) {
    size_t wrong = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        std::vector<uint32_t> got = x.capture(w, ww, wh);
        *scale = std::max(1, std::min(*ww / ew, *wh / eh));
        int ox = (*ww - ew * *scale) / 2, oy = (*wh - eh * *scale) / 2;
        wrong = 0;
        for (int y = 0; y < *wh; ++y)
            for (int px = 0; px < *ww; ++px) {
                int fx = px - ox, fy = y - oy;
                uint32_t want = 0;
                if (fx >= 0 && fy >= 0 && fx < ew * *scale && fy < eh * *scale)
                    want = expected[size_t(fy / *scale) * ew + fx / *scale] ? FOREGROUND : BACKGROUND;
                if (got[size_t(y) * *ww + px] != want) ++wrong;
            }
        if (wrong == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return wrong;
}

// Leaves with Alt-X and y, typed again if the focus came too late for them.
int leave(XSession& x, Window w, ChildProcess& run) {
    int status = -1;
    for (int attempt = 0; attempt < 4 && status == -1; ++attempt) {
        x.focus(w);
        x.xdotool({"key", "alt+x"});
        if (run.wait(1500) == -1) x.xdotool({"key", "y"});
        status = run.wait(2500);
    }
    return status;
}

// Under a window manager that frames windows and knows nothing of full screen (twm): Alt-Enter
// makes the window cover the screen, and the second Alt-Enter brings back the window of
// before, at scale 2, with the whole picture in it.
TEST(Program, FullScreenAndBackUnderTwm) {
    int hw = 0, hh = 0;
    std::vector<uint8_t> expected = headless_picture("", &hw, &hh);
    ASSERT_FALSE(expected.empty());
    XSession managed(false);
    managed.start_window_manager();

    TempDir dir;
    prepare_home(dir, "window", 2);
    ChildProcess run({bin_dir() + "/vekfont"}, dir.path(), {"DISPLAY=" + managed.name()});
    Window w = managed.find_window("vekfont", 10000);
    ASSERT_NE(w, 0u) << "no window appeared";
    managed.focus(w);
    int scale = 0, ww = 0, wh = 0;
    EXPECT_EQ(differing_fitted(managed, w, expected, hw, hh, &scale, &ww, &wh), 0u);
    EXPECT_EQ(scale, 2);

    managed.xdotool({"key", "alt+Return"});
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    XWindowAttributes a{};
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XGetWindowAttributes(managed.display(), w, &a);
    } while (a.width != 2600 && std::chrono::steady_clock::now() < end);
    EXPECT_EQ(a.width, 2600) << "the window covers the screen's width";
    EXPECT_EQ(differing_fitted(managed, w, expected, hw, hh, &scale, &ww, &wh), 0u) << ww << " x " << wh;
    EXPECT_EQ(scale, std::min(2600 / hw, a.height / hh));

    managed.xdotool({"key", "alt+Return"});
    end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XGetWindowAttributes(managed.display(), w, &a);
    } while (a.width != 1280 && std::chrono::steady_clock::now() < end);
    EXPECT_EQ(differing_fitted(managed, w, expected, hw, hh, &scale, &ww, &wh), 0u);
    EXPECT_EQ(ww, 1280);
    EXPECT_EQ(wh, 800);
    EXPECT_EQ(scale, 2) << "back at the earlier scale";
    EXPECT_EQ(leave(managed, w, run), 10);
}

// The program asks before it leaves when the window manager asks it to close the window, and
// when another X client destroys the window: then in a window of the same size that takes the
// old one's place.
TEST(Program, ClosingOrDestroyingTheWindowAsksBeforeLeaving) {
    XSession& x = x_session();
    int hw = 0, hh = 0;
    std::vector<uint8_t> question = headless_picture("Alt-X", &hw, &hh);
    ASSERT_FALSE(question.empty());
    struct Case {
        const char* what;
        // Takes the window away; returns the window the program asks in (0: none appeared).
        Window (*take_away)(XSession& session, Window w);
    } cases[] = {
        {"closed", [](XSession& session, Window w) {
             session.request_close(w);
             return w;
         }},
        {"destroyed by another client", [](XSession& session, Window w) {
             XDestroyWindow(session.display(), w);
             XSync(session.display(), False);
             Window again = 0;
             auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             while (!again && std::chrono::steady_clock::now() < end) {
                 Window found = session.find_window("vekfont", 100);
                 if (found != w) again = found;
             }
             return again;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        prepare_home(dir, "window", 1);
        ChildProcess run({bin_dir() + "/vekfont"}, dir.path());
        Window w = x.find_window("vekfont", 10000);
        ASSERT_NE(w, 0u);
        Window asking = c.take_away(x, w);
        ASSERT_NE(asking, 0u) << "no new window; the program said: " << run.out();
        EXPECT_EQ(differing_pixels(asking, question, hw, hh, 1), 0u) << "the leave question as Alt-X shows it";
        EXPECT_EQ(run.wait(300), -1) << "nothing ends before the answer";
        // Without a window manager the focus can arrive after the key; type it again until the
        // program has it.
        int status = -1;
        for (int attempt = 0; attempt < 5 && status == -1; ++attempt) {
            x.focus(asking);
            x.xdotool({"key", "y"});
            status = run.wait(2000);
        }
        EXPECT_EQ(status, 10);
    }
}

// The display server drops the program's connection (xkill): there is no window left to ask
// in, so the program leaves without saving, says why, and ends as a user's leave does.
TEST(Program, ALostDisplayConnectionLeavesCleanly) {
    XSession& x = x_session();
    TempDir dir;
    prepare_home(dir, "window", 1);
    ChildProcess run({bin_dir() + "/vekfont"}, dir.path());
    Window w = x.find_window("vekfont", 10000);
    ASSERT_NE(w, 0u);
    XKillClient(x.display(), w);
    XSync(x.display(), False);
    EXPECT_EQ(run.wait(10000), 10);
    std::ifstream err(dir.file("child.err"));
    std::string text((std::istreambuf_iterator<char>(err)), {});
    EXPECT_EQ(text, "vekvideo: the display server closed the connection; leaving without saving\n");
}

TEST(Program, MainScreenInTheWindowMatchesTheHeadlessPicture) {
    XSession& x = x_session();
    constexpr int SCALE = 2;

    // The headless driver's picture: an empty key script writes it at the first key wait.
    int hw = 0, hh = 0;
    std::vector<uint8_t> expected = headless_picture("", &hw, &hh);
    ASSERT_EQ(hw, 640);
    ASSERT_EQ(hh, 400);

    TempDir dir;
    prepare_home(dir, "window", SCALE);
    ChildProcess run({bin_dir() + "/vekfont"}, dir.path());
    Window w = x.find_window("vekfont", 10000);
    ASSERT_NE(w, 0u) << "no window appeared; the program said: " << run.out();
    // The frame appears when the program waits for its first key.
    EXPECT_EQ(differing_pixels(w, expected, hw, hh, SCALE), 0u) << "window pixels that differ from the headless picture";

    // The start-up text is on the terminal before the window opens, the closing text after.
    EXPECT_EQ(count(run.out(), BANNER), 1u);
    EXPECT_EQ(leave(x, w, run), 10);
    EXPECT_EQ(count(run.out(), BANNER), 2u) << run.out();
    EXPECT_EQ(x.find_window("vekfont", 0), 0u) << "the window is gone";
}

}  // namespace
