// A real terminal emulator (xterm, kitty, mlterm) running the manager under the test's own X
// server: keys typed with xdotool, the window read back, its picture compared with the headless
// driver's picture of the same keys.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/machine.h"
#include "window/x_session.h"

struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

class Emulator {
public:
    // Starts argv (the emulator with its options, then the command it runs) in directory and
    // waits for its window of that title.
    Emulator(XSession& x, const std::string& directory, const std::string& title, const std::vector<std::string>& argv,
             const std::vector<std::string>& env = {});
    Window window() const { return window_; }
    Shot shot();
    // Waits up to timeout_ms for the window to show what ok() accepts; the last shot in *last.
    bool wait_for(const std::function<bool(const Shot&)>& ok, int timeout_ms, Shot* last);
    void keys(const std::vector<std::string>& keys);
    // Alt-X, then y: the manager leaves; the emulator's exit status (-1 when it did not end).
    int leave(int timeout_ms);
    // For a failure's message: the processes the emulator still runs (its /proc children).
    std::string children() const;

private:
    // The emulator's child processes (ids), from /proc; empty once it has reaped the program.
    std::vector<std::string> child_ids() const;

    XSession& x_;
    ChildProcess process_;
    Window window_ = 0;
};

// The command an emulator runs: the manager, its error output kept in vekfont.err.
std::vector<std::string> manager_command();

// The headless driver's picture after the same keys (a key script), as 0/1 pixels; empty when
// it could not be made.
std::vector<uint8_t> headless_picture(const std::string& home, const std::string& keys);
// How many pixels of the 640 x 400 picture at (x0, y0) of the window differ from the expected
// 0/1 pixels, taking each as the nearer of the driver's two colours (one near neither counts
// as wrong); only the first `rows` rows are compared.
int picture_difference(const Shot& s, const std::vector<uint8_t>& expected, int x0, int y0, int rows = 400);
// Whether the window shows the expected picture at (x0, y0) in either phase of a blinking block
// cursor: exactly, or with one whole 8 x 16 text cell inverted. The headless driver's picture
// has the cursor on; a shot catches either phase, and on a loaded machine a few shots in a row
// may all catch the other one.
bool shows_picture(const Shot& s, const std::vector<uint8_t>& expected, int x0, int y0, int rows = 400);
// For looking at a failure: the shot as a PPM file where VEK_TEST_SHOTS names a directory.
void keep_shot(const Shot& s, const std::string& name);

// A temporary directory with the built fonts, a terminal driver and three Korean entries.
struct Home {
    TempDir dir;
    Home();
};

bool have_program(const std::string& name);
