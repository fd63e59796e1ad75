/*
 * Runs the X side of the window tests: it starts an Xvfb server, holds one Xlib connection to it,
 * and forks tools and programs that can act as further clients. Tests look a window up by title
 * and pass its id to the methods that focus, capture, resize or close it, while input goes through
 * xdotool on a connection of its own. Focus, resize and close requests therefore end with XSync,
 * so that the server has handled them before another client's next request. The full-screen
 * service answers only while serve_full_screen_requests is being called.
 */
#include "window/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "bench_common/xvfb.h"

namespace {

// X errors (a window gone meanwhile, ...) become test failures, not the end of the program.
int x_error_text = 0;
// Xlib's default handler ends the process; returning from this one lets the failed call report
// through its own result. A later error overwrites the code of an earlier one.
int on_x_error(Display*, XErrorEvent* e) {
    x_error_text = e->error_code;
    return 0;
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The pointers lead into v's own strings, so v must outlive the result and stay unchanged. The
// exec calls need the closing null to find the end of the list.
std::vector<char*> c_strings(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (auto& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Runs a program to its end; its exit status, or -1 when it could not run.
int run_to_end(std::vector<std::string> argv, std::string* err_text) {
    int err_pipe[2];
    if (pipe(err_pipe) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(err_pipe[1], 2);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        close(err_pipe[0]);
        auto args = c_strings(argv);
        execvp(args[0], args.data());
        // Descriptor 2 is the pipe by now, so this text ends up in the parent's err_text.
        std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
        _exit(127);
    }
    // The read loop ends only when no writer is left, so the parent's own copy of the write end
    // has to go first. After a failed fork the loop then stops at once and the pid check below
    // returns -1.
    close(err_pipe[1]);
    char buf[512];
    ssize_t n;
    while ((n = read(err_pipe[0], buf, sizeof buf)) > 0) err_text->append(buf, size_t(n));
    close(err_pipe[0]);
    // The wait follows the reading, since a child with more error text than the pipe holds would
    // block in its write and never exit.
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& directory,
                           const std::vector<std::string>& env)
    : directory_(directory) {
    pid_ = fork();
    if (pid_ == 0) {
        // Changing directory first puts child.out and child.err there; a relative argv[0] is
        // looked up from there too.
        if (chdir(directory.c_str()) != 0) _exit(126);
        int out = open("child.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open("child.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) dup2(out, 1);
        if (err >= 0) dup2(err, 2);
        // putenv keeps the pointer it is given, so each entry needs a copy that lasts until the
        // exec.
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        std::vector<std::string> copy = argv;
        auto args = c_strings(copy);
        execv(args[0], args.data());
        std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
        // _exit skips the exit handlers and stdio buffers that fork copied from the test program;
        // exit would run and flush them a second time.
        _exit(127);
    }
    if (pid_ < 0) throw std::runtime_error("fork failed");
}

ChildProcess::~ChildProcess() {
    // A status of -2 means not collected yet. Once the child has been collected its pid may belong
    // to another process, so no signal is sent.
    if (pid_ <= 0 || status_ != -2) return;
    kill(pid_, SIGTERM);
    // wait gives -1 on a timeout and also for a child that SIGTERM ended. Only a status_ still at
    // -2 means that it runs on and needs SIGKILL.
    if (wait(2000) == -1 && status_ == -2) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// Swapping with the fresh members leaves the source with pid -1, so its destructor does nothing.
ChildProcess::ChildProcess(ChildProcess&& o) noexcept { *this = std::move(o); }

// A child held here before passes to o and is ended by o's destructor, not by the assignment
// itself.
ChildProcess& ChildProcess::operator=(ChildProcess&& o) noexcept {
    std::swap(pid_, o.pid_);
    std::swap(status_, o.status_);
    std::swap(directory_, o.directory_);
    return *this;
}

int ChildProcess::wait(int timeout_ms) {
    // waitpid hands out a child's status only once, so later calls answer from status_.
    if (status_ != -2) return status_;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            // A child ended by a signal reads as one still running (-1); the log says which.
            if (WIFSIGNALED(status))
                std::fprintf(stderr, "[child %d in %s ended by signal %d]\n", pid_, directory_.c_str(), WTERMSIG(status));
            return status_;
        }
        // The deadline is looked at after the poll, so even a timeout of 0 checks the child once.
        if (std::chrono::steady_clock::now() > end) return -1;
        sleep_ms(10);
    }
}

std::string ChildProcess::out() const {
    std::ifstream in(directory_ + "/child.out", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

XSession::XSession(bool make_default) {
    name_ = start_xvfb("2600x1700x24", &server_pid_);
    if (name_.empty())
        throw std::runtime_error(
            "Xvfb could not be started (is the xvfb package installed? scripts/install-deps.sh installs it)");
    if (make_default) setenv("DISPLAY", name_.c_str(), 1);
    XSetErrorHandler(on_x_error);
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) throw std::runtime_error("cannot connect to the Xvfb server on " + name_);
    std::string err;
    // A query that changes nothing shows that xdotool runs and reaches the server, so a missing
    // package is reported here and not in the middle of a test.
    if (run_to_end({"env", "DISPLAY=" + name_, "xdotool", "getmouselocation"}, &err) != 0)
        throw std::runtime_error("xdotool does not run (is the xdotool package installed? scripts/install-deps.sh "
                                 "installs it): " + err);
}

XSession::~XSession() {
    // The server goes last: with it gone, closing the connection could raise an Xlib I/O error,
    // which ends the program.
    if (manager_pid_ > 0) {
        kill(manager_pid_, SIGTERM);
        waitpid(manager_pid_, nullptr, 0);
    }
    if (display_) XCloseDisplay(display_);
    if (server_pid_ > 0) {
        kill(server_pid_, SIGTERM);
        waitpid(server_pid_, nullptr, 0);
    }
}

void XSession::run(const std::string& tool, const std::vector<std::string>& args) {
    // The tool talks to this session's server, whatever DISPLAY says.
    std::vector<std::string> argv = {"env", "DISPLAY=" + name_, tool};
    if (tool == "setxkbmap") argv.insert(argv.end(), {"-display", name_});
    argv.insert(argv.end(), args.begin(), args.end());
    std::string err;
    int status = run_to_end(argv, &err);
    if (status != 0) {
        std::string line;
        for (auto& a : argv) line += a + " ";
        throw std::runtime_error(line + "failed (" + std::to_string(status) + "): " + err);
    }
}

namespace {

// A viewable window of that title at or below w, searched breadth first.
Window find_titled(Display* d, Window top, const std::string& title) {
    std::vector<Window> level = {top};
    // Each round compares the children of one level, so top itself is not compared and the search
    // ends four levels down. That is deep enough for a client inside a window manager's frame.
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        std::vector<Window> next;
        for (Window w : level) {
            Window root_return, parent;
            Window* children = nullptr;
            unsigned n = 0;
            // A window can vanish between being listed and being queried; the search then goes on
            // with the others.
            if (!XQueryTree(d, w, &root_return, &parent, &children, &n)) continue;
            for (unsigned i = 0; i < n; ++i) {
                char* name = nullptr;
                XWindowAttributes a;
                bool match = XFetchName(d, children[i], &name) && name && title == name;
                if (name) XFree(name);
                // A window with the right title that is not viewable yet is no match;
                // find_window's next round looks again.
                if (match && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
                    Window found = children[i];
                    XFree(children);
                    return found;
                }
                next.push_back(children[i]);
            }
            if (children) XFree(children);
        }
        level = std::move(next);
    }
    return 0;
}

}  // namespace

Window XSession::find_window(const std::string& title, int timeout_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The search comes before the time check, so a timeout of 0 still looks once.
    do {
        if (Window found = find_titled(display_, DefaultRootWindow(display_), title)) return found;
        sleep_ms(20);
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

void XSession::start_window_manager() {
    manager_pid_ = fork();
    if (manager_pid_ == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("twm", "twm", "-display", name_.c_str(), (char*)nullptr);
        _exit(127);
    }
    // twm takes the root window's substructure once it runs; wait for that.
    for (int tries = 0; tries < 200; ++tries) {
        XSync(display_, False);
        XWindowAttributes a;
        // all_event_masks joins the selections of all clients, which is how twm's shows up on this
        // connection. The 200 tries of 10 ms give it about two seconds.
        XGetWindowAttributes(display_, DefaultRootWindow(display_), &a);
        if (a.all_event_masks & SubstructureRedirectMask) return;
        int status = 0;
        if (waitpid(manager_pid_, &status, WNOHANG) == manager_pid_) {
            // The child has been collected here, so its pid is forgotten; otherwise the destructor
            // would signal a number that may have been reused.
            manager_pid_ = -1;
            throw std::runtime_error("twm did not start (is the twm package installed? scripts/install-deps.sh installs it)");
        }
        sleep_ms(10);
    }
    throw std::runtime_error("twm did not take the screen");
}

void XSession::focus(Window w) {
    XSetInputFocus(display_, w, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

std::vector<uint32_t> XSession::capture(Window w, int* width, int* height) {
    XWindowAttributes a;
    XSync(display_, False);
    if (!XGetWindowAttributes(display_, w, &a)) throw std::runtime_error("no such window");
    // Cleared so that the code in the message below comes from XGetImage and not from an earlier
    // call.
    x_error_text = 0;
    XImage* img = XGetImage(display_, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!img) throw std::runtime_error("XGetImage failed: X error " + std::to_string(x_error_text));
    std::vector<uint32_t> px(size_t(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) px[size_t(y) * a.width + x] = uint32_t(XGetPixel(img, x, y)) & 0xFFFFFF;
    XDestroyImage(img);
    *width = a.width;
    *height = a.height;
    return px;
}

void XSession::request_close(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events it has selected.
    XSendEvent(display_, w, False, NoEventMask, &e);
    XSync(display_, False);
}

void XSession::resize(Window w, int width, int height) {
    // Moving to the corner as well keeps sizes up to 2600x1700 wholly on the screen; XGetImage
    // fails for a window that reaches past its edge.
    XMoveResizeWindow(display_, w, 0, 0, unsigned(width), unsigned(height));
    XSync(display_, False);
}

void XSession::start_full_screen_service() {
    Window root = DefaultRootWindow(display_);
    // Full-screen requests are sent to the root window under the substructure masks; without this
    // selection they would not reach this connection's queue.
    XSelectInput(display_, root, SubstructureNotifyMask);
    // What a window manager that knows full screen puts on the root window.
    manager_check_ = XCreateSimpleWindow(display_, root, -10, -10, 1, 1, 0, 0, 0);
    // Xlib reads format 32 data as an array of longs, the size of Atom and Window, so both can be
    // passed as they stand.
    Atom supported[] = {XInternAtom(display_, "_NET_WM_STATE", False),
                        XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False)};
    XChangeProperty(display_, root, XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&manager_check_), 1);
    XChangeProperty(display_, root, XInternAtom(display_, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(supported), 2);
    XSync(display_, False);
}

void XSession::stop_full_screen_service() {
    Window root = DefaultRootWindow(display_);
    XDeleteProperty(display_, root, XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False));
    XDeleteProperty(display_, root, XInternAtom(display_, "_NET_SUPPORTED", False));
    if (manager_check_) XDestroyWindow(display_, manager_check_);
    manager_check_ = 0;
    XSelectInput(display_, root, NoEventMask);
    full_screen_.clear();
    XSync(display_, False);
}

void XSession::serve_full_screen_requests() {
    Atom state = XInternAtom(display_, "_NET_WM_STATE", False);
    Atom full = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
    // XPending does not block: the loop handles what has arrived and returns, so a test has to
    // call this repeatedly while it waits.
    while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type != ClientMessage || e.xclient.message_type != state) continue;
        // One message can name two states to change at once, so full screen may stand in either
        // place.
        if (Atom(e.xclient.data.l[1]) != full && Atom(e.xclient.data.l[2]) != full) continue;
        Window w = e.xclient.window;
        auto saved = std::find_if(full_screen_.begin(), full_screen_.end(), [&](const Saved& s) { return s.w == w; });
        long action = e.xclient.data.l[0];  // 0 remove, 1 add, 2 toggle
        bool on = action == 1 || (action == 2 && saved == full_screen_.end());
        // A window at 100,50 of 800x600 is saved so and then fills 2600x1700; removing the state
        // puts the 800x600 back. A second add changes nothing, or the full size would replace the
        // saved one.
        if (on && saved == full_screen_.end()) {
            XWindowAttributes a;
            XGetWindowAttributes(display_, w, &a);
            full_screen_.push_back({w, a.x, a.y, a.width, a.height});
            XChangeProperty(display_, w, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&full), 1);
            XMoveResizeWindow(display_, w, 0, 0, unsigned(DisplayWidth(display_, 0)), unsigned(DisplayHeight(display_, 0)));
        } else if (!on && saved != full_screen_.end()) {
            XDeleteProperty(display_, w, state);
            XMoveResizeWindow(display_, w, saved->x, saved->y, unsigned(saved->width), unsigned(saved->height));
            // Erased last, because the move above still reads the saved place through this
            // iterator.
            full_screen_.erase(saved);
        }
        XSync(display_, False);
    }
}

std::string bin_dir() { return VEK_BIN_DIR; }
std::string home_dir() { return VEK_HOME_DIR; }
