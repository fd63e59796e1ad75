// The real manager in real terminal emulators under an X server of the test's own: xterm as a
// VT340 shows the screen as sixel pictures, which must be pixel for pixel the headless driver's
// picture of the same keys (also after the window changes size, and in a window of 80 x 24
// cells where a picture that reaches the last row would scroll the title away); plain xterm
// shows text, whose frames must stay in their columns whether the terminal draws ambiguous
// characters one or two columns wide.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "driver/image_format.h"
#include "driver/png_image.h"
#include "support/machine.h"
#include "support/run_program.h"
#include "terminal/pty_session.h"
#include "window/x_session.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

// xterm's inner border: the text area, and a sixel picture's origin, lie this far inside.
constexpr int BORDER = 2;

class Xterm {
public:
    Xterm(XSession& x, const std::string& directory, const std::string& title, const std::vector<std::string>& options)
        : x_(x), title_(title) {
        std::vector<std::string> argv = {"/usr/bin/xterm", "-title", title, "+sb", "-bw", "0", "-xrm",
                                         "XTerm*allowTitleOps: false"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), {"-e", "/bin/sh", "-c", "exec " + bin_dir() + "/vekfont 2>vekfont.err"});
        process_ = ChildProcess(argv, directory);
        window_ = x_.find_window(title, 15000);
        if (window_) x_.focus(window_);
    }
    Window window() const { return window_; }
    Shot shot() {
        Shot s;
        s.px = x_.capture(window_, &s.width, &s.height);
        return s;
    }
    // Waits up to timeout_ms for the window to show what ok() accepts; the last shot in *last.
    bool wait_for(const std::function<bool(const Shot&)>& ok, int timeout_ms, Shot* last) {
        auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        do {
            *last = shot();
            if (ok(*last)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (Clock::now() < end);
        return false;
    }
    void keys(const std::vector<std::string>& keys) {
        x_.focus(window_);
        for (const std::string& k : keys) {
            x_.xdotool({"key", "--delay", "30", k});
        }
    }
    int wait_exit(int ms) { return process_.wait(ms); }

private:
    XSession& x_;
    std::string title_;
    ChildProcess process_;
    Window window_ = 0;
};

// The headless driver's picture after the same keys, as 0/1 pixels.
std::vector<uint8_t> headless_picture(const std::string& home, const std::string& keys) {
    std::string dir = home + "/headless";
    std::system(("mkdir -p " + dir + " && cp " + home + "/*.* " + dir + "/ && rm -f " + dir + "/vekvideo.drv").c_str());
    if (run_program("divovevo", {"--backend", "headless"}, dir).status != 0) return {};
    run_program("vekfont", {}, dir, {"VEK_KEYS=" + keys + " snap:expected.png"});
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (!read_png_pixels(dir + "/expected.png", &w, &h, &px) || w != 640 || h != 400) return {};
    return px;
}

// For looking at a failure: the shot as a PPM file where VEK_TEST_SHOTS names a directory.
void keep_shot(const Shot& s, const std::string& name) {
    const char* dir = std::getenv("VEK_TEST_SHOTS");
    if (!dir) return;
    FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6 %d %d 255\n", s.width, s.height);
    for (uint32_t p : s.px) {
        unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

// How many pixels of the 640 x 400 picture at the window's text origin differ from the
// expected 0/1 pixels, taking each pixel as the nearer of the driver's two colours.
int picture_difference(const Shot& s, const std::vector<uint8_t>& expected, int rows = 400) {
    if (s.width < BORDER + 640 || s.height < BORDER + rows || expected.size() != 640u * 400u) return 1 << 30;
    drvimg::Settings colours;
    auto distance = [](uint32_t p, drvimg::Rgb c) {
        int dr = int(p >> 16 & 255) - c.r, dg = int(p >> 8 & 255) - c.g, db = int(p & 255) - c.b;
        return dr * dr + dg * dg + db * db;
    };
    int wrong = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 640; ++x) {
            uint32_t p = s.at(BORDER + x, BORDER + y);
            int lit = distance(p, colours.foreground) < distance(p, colours.background);
            // Anything far from both colours is not the picture at all.
            if (std::min(distance(p, colours.foreground), distance(p, colours.background)) > 3 * 30 * 30) lit = 2;
            wrong += lit != expected[size_t(y) * 640 + size_t(x)];
        }
    return wrong;
}

struct Home {
    TempDir dir;
    Home() { prepare_terminal_home(dir.path(), {"VEK.KOR", "VEK.KOR", "VEK.KOR"}); }
};

bool have_xterm() { return std::system("command -v xterm >/dev/null") == 0; }

}  // namespace

TEST(Xterm, SixelPicturesArePixelExactAlsoAfterResizing) {
    ASSERT_TRUE(have_xterm()) << "xterm is not installed (scripts/install-deps.sh installs it)";
    Home home;
    std::vector<uint8_t> start = headless_picture(home.dir.path(), "");
    std::vector<uint8_t> moved = headless_picture(home.dir.path(), "Down Down Tab");
    ASSERT_FALSE(start.empty());
    ASSERT_FALSE(moved.empty());
    XSession x;
    // 26 rows of 16 pixels: xterm shows a sixel line only 12 pixels above its bottom edge or
    // higher, so a picture of 400 rows needs more than 25 rows of 16.
    Xterm term(x, home.dir.path(), "vek-sixel", {"-ti", "vt340", "-fn", "8x16", "-geometry", "80x26+0+0"});
    ASSERT_NE(term.window(), 0u) << "no xterm window";
    Shot s;
    EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return picture_difference(shot, start) == 0; }, 10000, &s))
        << picture_difference(s, start) << " pixels differ at the start";
    keep_shot(s, "sixel-start");
    term.keys({"Down", "Down", "Tab"});
    EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return picture_difference(shot, moved) == 0; }, 10000, &s))
        << picture_difference(s, moved) << " pixels differ after Down Down Tab";

    auto resize = [&](int columns, int rows) { x.resize(term.window(), 2 * BORDER + columns * 8, 2 * BORDER + rows * 16); };
    auto sized = [](const Shot& shot, int columns, int rows) {
        return shot.width == 2 * BORDER + columns * 8 && shot.height == 2 * BORDER + rows * 16;
    };
    // Larger: the picture again, whole.
    resize(100, 30);
    EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return sized(shot, 100, 30) && picture_difference(shot, moved) == 0; },
                              10000, &s))
        << picture_difference(s, moved) << " pixels differ after growing";
    // 80 x 25: room for text, not for all of the picture; 80 x 24: for neither. Then back.
    resize(80, 25);
    EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return sized(shot, 80, 25) && picture_difference(shot, moved) > 10000; },
                              10000, &s));
    resize(80, 24);
    EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return sized(shot, 80, 24) && picture_difference(shot, moved) > 10000; },
                              10000, &s));
    resize(80, 26);
    EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return sized(shot, 80, 26) && picture_difference(shot, moved) == 0; },
                              10000, &s))
        << picture_difference(s, moved) << " pixels differ after shrinking and growing back";

    term.keys({"alt+x"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    term.keys({"y"});
    EXPECT_NE(term.wait_exit(5000), -1);
}

// 80 x 24 cells of 8 x 17 pixels: 640 x 408, room for text of 24 rows only, and for the
// picture, which ends in the last row. The picture is shown from the top and never scrolls;
// xterm leaves out its last four pixel rows (see above), nothing else.
TEST(Xterm, SixelPictureInTheLastRowDoesNotScroll) {
    ASSERT_TRUE(have_xterm());
    Home home;
    std::vector<uint8_t> moved = headless_picture(home.dir.path(), "Down");
    ASSERT_FALSE(moved.empty());
    XSession x;
    Xterm term(x, home.dir.path(), "vek-sixel-24",
               {"-ti", "vt340", "-fa", "DejaVu Sans Mono", "-fs", "10", "-geometry", "80x24+0+0"});
    ASSERT_NE(term.window(), 0u);
    Shot s = term.shot();
    ASSERT_EQ(s.height, 2 * BORDER + 24 * 17) << "cells of 17 pixels expected";
    term.keys({"Down"});
    EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return picture_difference(shot, moved, 396) == 0; }, 10000, &s))
        << picture_difference(s, moved, 396) << " pixels differ";
    term.keys({"alt+x"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    term.keys({"y"});
    EXPECT_NE(term.wait_exit(5000), -1);
}

namespace {

// The pixels of one text cell.
std::vector<uint32_t> cell_pixels(const Shot& s, int col, int row, int cw, int ch) {
    std::vector<uint32_t> out;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) out.push_back(s.at(BORDER + col * cw + x, BORDER + row * ch + y));
    return out;
}

bool blank_cell(const std::vector<uint32_t>& c) {
    for (uint32_t p : c)
        if (p != c[0]) return false;
    return true;
}

// The frames of the main screen stand in their columns: on every row of the key box and of the
// two lists, the cells of a frame's sides look the same as on the first such row and carry a
// stroke; past the English list's right side nothing is drawn.
std::string frames_misaligned(const Shot& s, int cw, int ch) {
    if (s.width < BORDER + 80 * cw || s.height < BORDER + 25 * ch) return "window too small";
    struct Side {
        int col, first_row, last_row;
    } sides[] = {{0, 3, 16}, {1, 3, 16}, {24, 3, 16}, {25, 3, 16}, {30, 5, 22}, {45, 5, 22}, {47, 5, 22}, {62, 5, 22}};
    for (const Side& side : sides) {
        std::vector<uint32_t> first = cell_pixels(s, side.col, side.first_row, cw, ch);
        for (int row = side.first_row; row <= side.last_row; ++row) {
            std::vector<uint32_t> c = cell_pixels(s, side.col, row, cw, ch);
            if (side.col != 1 && side.col != 25 && blank_cell(c))
                return "column " + std::to_string(side.col) + " row " + std::to_string(row) + " is blank";
            if (c != first) return "column " + std::to_string(side.col) + " row " + std::to_string(row) + " differs";
        }
    }
    for (int row = 1; row <= 24; ++row)
        for (int col = 64; col < 80; ++col)
            if (!blank_cell(cell_pixels(s, col, row, cw, ch)))
                return "something at column " + std::to_string(col) + " row " + std::to_string(row);
    return "";
}

}  // namespace

TEST(Xterm, TextFramesStayInTheirColumnsWithNarrowAndWideAmbiguousCharacters) {
    ASSERT_TRUE(have_xterm());
    for (bool cjk : {false, true}) {
        Home home;
        XSession x;
        std::vector<std::string> options = {"-fa", "DejaVu Sans Mono", "-fs", "10", "-geometry", "80x25+0+0"};
        if (cjk) options.push_back("-cjk_width");
        Xterm term(x, home.dir.path(), cjk ? "vek-text-cjk" : "vek-text", options);
        ASSERT_NE(term.window(), 0u);
        Shot s;
        std::string why;
        EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return (why = frames_misaligned(shot, 8, 17)).empty(); }, 10000, &s))
            << (cjk ? "-cjk_width: " : "") << why;
        keep_shot(s, cjk ? "text-cjk" : "text");
        term.keys({"Down", "Tab"});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return (why = frames_misaligned(shot, 8, 17)).empty(); }, 10000, &s))
            << (cjk ? "-cjk_width: " : "") << why << " after keys";
        term.keys({"alt+x"});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        term.keys({"y"});
        EXPECT_NE(term.wait_exit(5000), -1);
    }
}
