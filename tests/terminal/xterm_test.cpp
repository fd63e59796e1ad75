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

#include "driver/png_image.h"
#include "driverformat/image_format.h"
#include "support/machine.h"
#include "support/run_program.h"
#include "terminal/pty_session.h"
#include "terminal/emulator.h"
#include "window/x_session.h"

namespace {

// xterm's inner border: the text area, and a sixel picture's origin, lie this far inside.
constexpr int BORDER = 2;

// xterm with its options, running the manager.
class Xterm : public Emulator {
public:
    Xterm(XSession& x, const std::string& directory, const std::string& title, const std::vector<std::string>& options,
          const std::vector<std::string>& env = {})
        : Emulator(x, directory, title, argv(title, options), env) {}

private:
    static std::vector<std::string> argv(const std::string& title, const std::vector<std::string>& options) {
        std::vector<std::string> a = {"/usr/bin/xterm", "-title", title, "+sb", "-bw", "0"};
        a.insert(a.end(), options.begin(), options.end());
        a.push_back("-e");
        for (const std::string& c : manager_command()) a.push_back(c);
        return a;
    }
};

int picture_difference(const Shot& s, const std::vector<uint8_t>& expected, int rows = 400) {
    return ::picture_difference(s, expected, BORDER, BORDER, rows);
}

bool have_xterm() { return have_program("xterm"); }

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

    EXPECT_NE(term.leave(5000), -1);
}

// 80 x 24 cells of 8 x 17 pixels: 640 x 408, room for text of 24 rows only, and for the
// picture, which ends in the last row. The picture is shown from the top and never scrolls;
// xterm leaves out its last four pixel rows (see above), nothing else.
TEST(Xterm, SixelPictureInTheLastRowDoesNotScroll) {
    ASSERT_TRUE(have_xterm());
    Home home;
    std::vector<uint8_t> start = headless_picture(home.dir.path(), "");
    std::vector<uint8_t> moved = headless_picture(home.dir.path(), "Down");
    ASSERT_FALSE(moved.empty());
    XSession x;
    Xterm term(x, home.dir.path(), "vek-sixel-24",
               {"-ti", "vt340", "-fa", "DejaVu Sans Mono", "-fs", "10", "-geometry", "80x24+0+0"});
    ASSERT_NE(term.window(), 0u);
    Shot s = term.shot();
    ASSERT_EQ(s.height, 2 * BORDER + 24 * 17) << "cells of 17 pixels expected";
    EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return picture_difference(shot, start, 396) == 0; }, 10000, &s))
        << picture_difference(s, start, 396) << " pixels differ at the start";
    term.keys({"Down"});
    EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return picture_difference(shot, moved, 396) == 0; }, 10000, &s))
        << picture_difference(s, moved, 396) << " pixels differ";
    EXPECT_NE(term.leave(5000), -1);
}

// In xterm the keypad keeps its own keys (application keypad, Num Lock handling off): keypad 1
// and 2 in the three-set display-name editor type digits, where the main row types jamo.
TEST(Xterm, KeypadKeepsItsOwnKeys) {
    ASSERT_TRUE(have_xterm());
    Home home;
    std::vector<uint8_t> start = headless_picture(home.dir.path(), "");
    std::vector<uint8_t> typed = headless_picture(home.dir.path(), "Ins Enter Enter KP1 KP2 KP+ 1");
    ASSERT_FALSE(typed.empty());
    XSession x;
    Xterm term(x, home.dir.path(), "vek-keypad", {"-ti", "vt340", "-fn", "8x16", "-geometry", "80x26+0+0"});
    ASSERT_NE(term.window(), 0u);
    Shot s;
    EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return picture_difference(shot, start) == 0; }, 10000, &s));
    term.keys({"Insert", "Return", "Return", "KP_1", "KP_2", "KP_Add", "1"});
    // The display-name editor's cursor blinks: either phase will do.
    EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return shows_picture(shot, typed, BORDER, BORDER); }, 10000, &s))
        << picture_difference(s, typed) << " pixels differ";
    term.keys({"Escape"});
    EXPECT_NE(term.leave(5000), -1);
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
        EXPECT_NE(term.leave(5000), -1);
    }
}

// xterm started in the C locale shows each byte of UTF-8 as a Latin-1 character of its own,
// which put three characters where one belongs and pushed every frame out of its column; the
// manager switches it to UTF-8 (and back when it leaves).
TEST(Xterm, TextFramesStayInTheirColumnsInTheCLocale) {
    ASSERT_TRUE(have_xterm());
    Home home;
    XSession x;
    std::vector<std::string> options = {"-fa", "DejaVu Sans Mono", "-fs", "10", "-geometry", "80x25+0+0"};
    Xterm term(x, home.dir.path(), "vek-text-c-locale", options, {"LC_ALL=C", "LANG=C"});
    ASSERT_NE(term.window(), 0u);
    Shot s;
    std::string why;
    EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return (why = frames_misaligned(shot, 8, 17)).empty(); }, 10000, &s))
        << why;
    keep_shot(s, "text-c-locale");
    term.keys({"Down", "Tab"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(term.wait_for([&](const Shot& shot) { return (why = frames_misaligned(shot, 8, 17)).empty(); }, 10000, &s))
        << why << " after keys";
    EXPECT_NE(term.leave(5000), -1);
}
