// Figures of the window back end on an X server (an Xvfb of its own unless --display is given):
//   1. CPU time of the idle manager at its main screen over 10 s, as a share of one core, next
//      to the share a plain busy-polling loop uses over the same time;
//   2. the time from a key event sent to the window to the present of the frame that shows
//      its effect.
//
//   bench_window [--seconds N] [--keys N] [--display :N]
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/backend.h"
#include "driver/framebuffer.h"
#include "driver/window.h"
#include "platform/bios.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "bench_window: %s\n", message.c_str());
    std::exit(1);
}

// User plus system CPU time of a process, in seconds.
double cpu_seconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    size_t paren = text.rfind(')');
    if (paren == std::string::npos) return -1;
    std::istringstream fields(text.substr(paren + 2));
    std::string f;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stod(f);
        if (i == 15) stime = std::stod(f);
    }
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The share of one core the process uses over the next seconds.
double cpu_share(int pid, double seconds) {
    double c0 = cpu_seconds(pid);
    auto t0 = Clock::now();
    sleep_ms(int(seconds * 1000));
    double c1 = cpu_seconds(pid);
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    return (c1 - c0) / wall;
}

int start_xvfb(std::string* name) {
    int fds[2];
    if (pipe(fds) != 0) die("pipe failed");
    int pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
               (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) die("Xvfb could not be started (scripts/install-deps.sh installs it)");
    *name = ":" + number;
    return pid;
}

int spawn(const std::vector<std::string>& argv, const std::string& dir, bool quiet) {
    int pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        if (quiet) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

int wait_exit(int pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Window find_window(Display* d, const char* title, int timeout_ms) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < end) {
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        Window found = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
            for (unsigned i = 0; i < n && !found; ++i) {
                char* name = nullptr;
                XWindowAttributes a;
                if (XFetchName(d, children[i], &name) && name) {
                    if (std::strcmp(name, title) == 0 && XGetWindowAttributes(d, children[i], &a) &&
                        a.map_state == IsViewable)
                        found = children[i];
                    XFree(name);
                }
            }
            if (children) XFree(children);
        }
        if (found) return found;
        sleep_ms(20);
    }
    return 0;
}

// 1. The manager at its main screen, left alone; then a loop that polls without sleeping.
void idle_figures(Display* d, double seconds) {
    std::string home = VEK_HOME_DIR, bin = VEK_BIN_DIR;
    for (const char* f : {"VEK.KOR", "VEK.ENG", "VEK.LIN", "VEK.GRF"})
        if (!fs::exists(home + "/" + f)) die(home + " lacks " + f + ": build the vekhome target first");
    char tmpl[] = "/tmp/bench_window.XXXXXX";
    if (!mkdtemp(tmpl)) die("mkdtemp failed");
    std::string dir = tmpl;
    for (const auto& e : fs::directory_iterator(home))
        if (e.is_regular_file()) fs::copy_file(e.path(), dir + "/" + e.path().filename().string());
    fs::remove(dir + "/vekvideo.drv");
    if (wait_exit(spawn({bin + "/divovevo", "--backend", "window", "--scale", "2", "-o", "vekvideo.drv"}, dir, true)) != 0)
        die("divovevo failed");

    int pid = spawn({bin + "/vekfont"}, dir, true);
    if (!find_window(d, "vekfont", 10000)) die("the manager's window did not appear");
    sleep_ms(1000);  // start-up done, main screen drawn
    double manager = cpu_share(pid, seconds);
    kill(pid, SIGTERM);
    wait_exit(pid);
    fs::remove_all(dir);

    // What a DOS program's key loop is when nothing lets it sleep: ask again and again.
    int spin = fork();
    if (spin == 0) {
        volatile uint64_t polls = 0;
        for (;;) polls = polls + uint64_t(Clock::now().time_since_epoch().count() & 1);
    }
    double busy = cpu_share(spin, seconds);
    kill(spin, SIGKILL);
    wait_exit(spin);
    std::printf("idle manager at its main screen: %.2f %% of one core over %.0f s\n", manager * 100, seconds);
    std::printf("busy-polling loop:               %.2f %% of one core over %.0f s\n", busy * 100, seconds);
    std::printf("goal: under 1 %% -> %s\n", manager < 0.01 ? "met" : "NOT met");
}

// 2. Key event to presented frame, in-process: a key loop that inverts a cell for every key
// it reads, and a second X connection that sends key presses to the window.
void latency_figures(int keys) {
    drvimg::Settings s;
    s.backend = drvimg::Backend::window;
    s.scale = 2;
    Framebuffer fb(80, 25);
    std::unique_ptr<DriverBackend> backend = make_window_backend(s);
    if (!backend) die("the window back end did not start");

    std::mutex m;
    std::atomic<uint64_t> wanted_generation{~0ull};
    std::atomic<bool> shown{false};
    Clock::time_point shown_at;
    window_set_present_hook([&](uint64_t generation) {
        if (generation >= wanted_generation.load()) {
            std::lock_guard<std::mutex> lock(m);
            if (!shown) {
                shown_at = Clock::now();
                shown = true;
            }
        }
    });
    backend->open(fb);
    Window win = Window(window_x11_id());
    if (!win) die("the window back end is not on X11");

    std::atomic<bool> done{false};
    std::vector<double> ms;
    std::thread sender([&] {
        Display* d = XOpenDisplay(nullptr);
        if (!d) die("second X connection failed");
        KeyCode space = XKeysymToKeycode(d, XStringToKeysym("space"));
        std::mt19937 rng(7);
        sleep_ms(500);
        for (int i = 0; i < keys; ++i) {
            sleep_ms(20 + int(rng() % 60));  // at every phase of the timer tick
            XEvent e{};
            e.xkey.type = KeyPress;
            e.xkey.display = d;
            e.xkey.window = win;
            e.xkey.root = DefaultRootWindow(d);
            e.xkey.keycode = space;
            e.xkey.same_screen = True;
            {
                std::lock_guard<std::mutex> lock(m);
                shown = false;
            }
            auto t0 = Clock::now();
            XSendEvent(d, win, True, KeyPressMask, &e);
            e.xkey.type = KeyRelease;
            XSendEvent(d, win, True, KeyReleaseMask, &e);
            XFlush(d);
            auto limit = t0 + std::chrono::seconds(2);
            while (Clock::now() < limit) {
                {
                    std::lock_guard<std::mutex> lock(m);
                    if (shown) {
                        ms.push_back(std::chrono::duration<double, std::milli>(shown_at - t0).count());
                        break;
                    }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
        XCloseDisplay(d);
        done = true;
    });

    // The program's side: read a key, draw its effect, look for the next key.
    while (!done) {
        uint16_t w;
        if (!bios_key_peek(&w)) continue;
        bios_key_read();
        for (int r = 0; r < 16; ++r) fb.cell_byte(0, 0, r) ^= 0xFF;
        fb.touch();
        wanted_generation = fb.generation();
    }
    sender.join();
    window_set_present_hook(nullptr);
    backend->close();
    if (ms.empty()) die("no key reached the window");
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    std::printf("key event to presented frame (%zu of %d keys): median %.2f ms, 95th percentile %.2f ms, max %.2f ms\n",
                ms.size(), keys, at(0.5), at(0.95), ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    int keys = 200;
    std::string display;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (a == "--keys" && i + 1 < argc) keys = std::atoi(argv[++i]);
        else if (a == "--display" && i + 1 < argc) display = argv[++i];
        else {
            std::fprintf(stderr, "usage: bench_window [--seconds N] [--keys N] [--display :N]\n");
            return 2;
        }
    }
    XInitThreads();
    int xvfb = -1;
    if (display.empty()) xvfb = start_xvfb(&display);
    setenv("DISPLAY", display.c_str(), 1);
    Display* d = XOpenDisplay(display.c_str());
    if (!d) die("cannot connect to " + display);

    idle_figures(d, seconds);
    latency_figures(keys);

    XCloseDisplay(d);
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        wait_exit(xvfb);
    }
    return 0;
}
