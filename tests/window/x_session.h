// An X server of the test's own (Xvfb), real key events through xdotool, and screenshots
// read back from the server.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

// A child process, ended (SIGTERM, then SIGKILL) when the object goes.
class ChildProcess {
public:
    ChildProcess() = default;
    // Starts argv[0] (a path) in directory with env added to ours; its stdout and stderr
    // go to files in that directory (child.out, child.err).
    ChildProcess(const std::vector<std::string>& argv, const std::string& directory,
                 const std::vector<std::string>& env = {});
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    int pid() const { return pid_; }
    // The exit status, waiting at most timeout_ms; -1 if it has not ended (or was killed).
    int wait(int timeout_ms);
    std::string out() const;

private:
    int pid_ = -1;
    int status_ = -2;
    std::string directory_;
};

class XSession {
public:
    // Starts Xvfb on a free display and, when make_default, sets DISPLAY to it; throws with a
    // clear message when it cannot start.
    explicit XSession(bool make_default = true);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    Display* display() const { return display_; }
    const std::string& name() const { return name_; }

    // Runs xdotool (or another X tool: setxkbmap) with the arguments; throws when it fails.
    void run(const std::string& tool, const std::vector<std::string>& args);
    void xdotool(const std::vector<std::string>& args) { run("xdotool", args); }

    // The mapped window of that title (a top-level one, or one a window manager framed),
    // waiting up to timeout_ms; 0 when none.
    Window find_window(const std::string& title, int timeout_ms);
    // Runs a window manager (twm) on this display until the session ends.
    void start_window_manager();
    void focus(Window w);
    // The window's pixels as 0xRRGGBB, row by row.
    std::vector<uint32_t> capture(Window w, int* width, int* height);
    // What a window manager sends when the user closes the window.
    void request_close(Window w);
    void resize(Window w, int width, int height);

    // Xvfb runs no window manager; this plays the part of one for full-screen requests
    // (_NET_WM_STATE), as desktops do: start (it says so on the root window, as such window
    // managers do), then serve while the window's program runs; stop takes it away again.
    void start_full_screen_service();
    void serve_full_screen_requests();
    void stop_full_screen_service();

private:
    int server_pid_ = -1;
    int manager_pid_ = -1;
    Window manager_check_ = 0;
    std::string name_;
    Display* display_ = nullptr;
    struct Saved {
        Window w;
        int x, y, width, height;
    };
    std::vector<Saved> full_screen_;
};

// Where the built programs and the ready home directory are.
std::string bin_dir();
std::string home_dir();
