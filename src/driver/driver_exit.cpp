#include "driver/driver_exit.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

enum class How : uint8_t {
    exit,     // std::exit: static objects are destroyed (the open back end closes)
    at_once,  // _exit after the streams are flushed
    hang_up,  // SIGHUP at its default action, as when the terminal hangs up
};

struct Way {
    DriverExit why;
    int status;
    How how;
    const char* line;  // "{}" stands for the detail
};

// The status 10 of a lost display is the program's own for a leave: nothing was saved, and
// nothing else went wrong.
constexpr Way WAYS[] = {
    {DriverExit::bad_key_script, 2, How::exit, "vekvideo: {}"},
    {DriverExit::key_script_ended, 3, How::exit, "key script ended"},
    {DriverExit::picture_not_written, 4, How::exit, "vekvideo: {}"},
    {DriverExit::no_window, 1, How::exit, "vekvideo: cannot open a window: {}"},
    {DriverExit::display_closed, 10, How::at_once,
     "vekvideo: the display server closed the connection; leaving without saving"},
    {DriverExit::window_lost, 10, How::at_once,
     "vekvideo: the window was destroyed and no new one opens ({}); leaving without saving"},
    {DriverExit::terminal_gone, 128 + SIGHUP, How::hang_up,
     "vekvideo: the terminal's input has ended; leaving without saving"},
};

const Way& way_of(DriverExit why) {
    for (const Way& w : WAYS)
        if (w.why == why) return w;
    return WAYS[0];
}

[[noreturn]] void hang_up(int status) {
    std::signal(SIGHUP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGHUP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGHUP);
    _exit(status);
}

}  // namespace

void driver_exit(DriverExit why, const std::string& detail) {
    const Way& way = way_of(why);
    std::string line = way.line;
    if (size_t at = line.find("{}"); at != std::string::npos) line.replace(at, 2, detail);
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // Output still buffered goes out first; not to a terminal that is gone, where the attempt
    // would end the process by another signal.
    if (way.how != How::hang_up) std::fflush(stdout);
    switch (way.how) {
        case How::exit: std::exit(way.status);
        case How::at_once: _exit(way.status);
        case How::hang_up: hang_up(way.status);
    }
    _exit(way.status);
}
