// Figures of the window back end with the real manager on an X server (an Xvfb of its own),
// for each dialog: the main screen, the file selector (500 fonts in the folder), the file-name
// editor, the Hangul editor, the symbol picker, the yes/no question, the main screen while a
// macro records, and a message box.
//
//   idle CPU      the share of one core the manager uses over N seconds while the dialog waits
//                 for a key (all threads), next to a loop that polls without sleeping;
//   wake-ups/s    how often the scheduler ran one of its threads meanwhile;
//   exec->frame   from the exec of the program to the first frame on the server that shows the
//                 main screen as the headless driver draws it;
//   key->effect   10 keys one at a time, each at any moment of a blinking cursor's period, to
//                 the first frame that shows the key's whole effect, cursor and all (the headless
//                 picture of this bench's own build for the same keys): the median and the
//                 slowest;
//   burst         100 keys queued while the manager is stopped (SIGSTOP; it goes on with
//                 SIGCONT), to the frame that shows their final effect; the frames shown meanwhile;
//                 and whether the final picture is the one the headless driver draws for the same
//                 keys (no key lost);
//   peak RSS      VmHWM at the end.
//
// Times come from the X server's own timestamps of DAMAGE events, so reading the window back
// does not count. Each figure is given as the range over --runs runs.
//
//   bench_window [--runs N] [--seconds S] [--scale N] [--bin DIR] [--env NAME=VALUE]...
//                [--only DIALOG]
//
// --bin runs the vekfont and divovevo of another build (an older one, for before/after figures);
// --env passes a setting to the manager (SDL_FRAMEBUFFER_ACCELERATION=opengl: the window's
// surface through SDL's GL renderer instead of X shared memory).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "driverformat/image_format.h"
#include "bench_common/arguments.h"
#include "process_stats.h"
#include "x_frames.h"

namespace fs = std::filesystem;

namespace {

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "bench_window: %s\n", message.c_str());
    std::exit(1);
}

std::vector<std::string> repeat(const std::vector<std::string>& keys, size_t count) {
    std::vector<std::string> out;
    for (size_t i = 0; i < count; ++i) out.push_back(keys[i % keys.size()]);
    return out;
}

struct Dialog {
    std::string name;
    std::vector<std::string> open;   // keys that reach it from the start, in xdotool's notation
    std::vector<std::string> burst;  // 100 keys
    std::vector<std::string> pair;   // two keys that change what it shows, alternated
};

std::vector<Dialog> dialogs() {
    std::vector<std::string> answer = repeat({"space"}, 99);
    answer.push_back("n");
    return {
        {"main screen", {}, repeat({"Down"}, 100), {"Down", "Up"}},
        {"file selector", {"Insert", "Return"}, repeat({"Down"}, 100), {"Down", "Up"}},
        {"file-name editor", {"Insert"}, repeat({"a", "b", "c", "d", "e", "f", "g", "h"}, 100), {"a", "BackSpace"}},
        {"Hangul editor", {"Insert", "Return", "Return"}, repeat({"k", "f", "j", "d", "s"}, 100), {"k", "BackSpace"}},
        {"symbol picker", {"Insert", "Return", "Return", "F4"}, repeat({"Right", "space"}, 100), {"Right", "Left"}},
        {"yes/no question", {"alt+x"}, answer, {"space", "space"}},
        // The main screen while a macro records, and a message box (F10 on the free row; its
        // first key closes it).
        {"recording a macro", {"shift+ctrl+a"}, repeat({"Down"}, 100), {"Down", "Up"}},
        {"message box", {"End", "F10"}, repeat({"Down"}, 100), {"Down", "Up"}},
    };
}

// The same keys as the headless driver's key script spells them.
std::string script_of(const std::vector<std::string>& keys) {
    static const std::map<std::string, std::string> names = {
        {"Return", "Enter"}, {"Insert", "Ins"}, {"space", "Space"}, {"alt+x", "Alt-X"}, {"Escape", "Esc"},
        {"shift+ctrl+a", "Shift-Ctrl-A"}, {"BackSpace", "Backspace"}};
    std::string out;
    for (const std::string& k : keys) {
        auto n = names.find(k);
        out += (n != names.end() ? n->second : k) + "\n";
    }
    return out;
}

struct Setup {
    std::string bin, window_dir, headless_dir;
    int scale = 2;
    std::vector<std::string> env;
    uint32_t foreground = 0, background = 0;
};

void run_checked(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env,
                 int want, const std::string& what) {
    int status = wait_exit(spawn(argv, dir, env));
    if (status != want) die(what + " ended with status " + std::to_string(status));
}

// Two copies of a home directory with 500 more Korean fonts and a library of three Korean
// entries: one with a headless driver (for the expected pictures), one with a window driver.
Setup prepare(const std::string& bin, int scale, const std::vector<std::string>& env) {
    Setup s;
    s.bin = bin;
    s.scale = scale;
    s.env = env;
    std::string home = VEK_HOME_DIR;
    for (const char* f : {"VEK.KOR", "VEK.ENG", "VEK.LIN", "VEK.GRF"})
        if (!fs::exists(home + "/" + f)) die(home + " lacks " + f + ": build the vekhome target first");
    char tmpl[] = "/tmp/bench_window.XXXXXX";
    if (!mkdtemp(tmpl)) die("mkdtemp failed");
    std::string root = tmpl;
    s.window_dir = root + "/window";
    s.headless_dir = root + "/headless";
    for (const std::string& dir : {s.window_dir, s.headless_dir}) {
        fs::create_directory(dir);
        for (const auto& e : fs::directory_iterator(home))
            if (e.is_regular_file() && e.path().filename() != "vekvideo.drv")
                fs::copy_file(e.path(), dir + "/" + e.path().filename().string());
        for (int i = 0; i < 500; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "/F%03d.KOR", i);
            fs::create_hard_link(dir + "/VEK.KOR", dir + name);
        }
    }
    run_checked({bin + "/divovevo", "--backend", "headless", "-o", "vekvideo.drv"}, s.headless_dir, {}, 0, "divovevo");
    run_checked({bin + "/divovevo", "--backend", "window", "--scale", std::to_string(scale), "-o", "vekvideo.drv"},
                s.window_dir, {}, 0, "divovevo");
    std::string library = "Ins Enter Enter a b Enter Ins Enter Enter c d Enter Ins Enter Enter e f Enter F2 Alt-X y";
    run_checked({bin + "/vekfont"}, s.headless_dir, {"VEK_KEYS=" + library}, 10, "making the library");
    fs::copy_file(s.headless_dir + "/VEKFONT.LIB", s.window_dir + "/VEKFONT.LIB");
    drvimg::Settings colours;
    s.foreground = uint32_t(colours.foreground.r) << 16 | uint32_t(colours.foreground.g) << 8 | colours.foreground.b;
    s.background = uint32_t(colours.background.r) << 16 | uint32_t(colours.background.g) << 8 | colours.background.b;
    return s;
}

// The headless driver's picture at the first key wait after keys (of the build measured, or
// of another: this bench's own build, whose pictures show a blinking cursor in the place the
// key left it).
Picture expected(const Setup& s, const std::vector<std::string>& keys, const std::string& bin = "") {
    std::string png = s.headless_dir + "/expected.png";
    fs::remove(png);
    run_checked({(bin.empty() ? s.bin : bin) + "/vekfont"}, s.headless_dir, {"VEK_KEYS=" + script_of(keys), "VEK_SCREEN=" + png}, 3,
                "the headless run");
    Picture p;
    if (!read_picture(png, &p)) die("cannot read " + png);
    return p;
}

struct Figures {
    double idle_share = 0, wakeups = 0, exec_ms = -1, burst_ms = -1, peak_mib = 0;
    double effect_ms = -1, slowest_effect_ms = -1;  // key to the frame of its whole effect: median, slowest
    int frames = 0;
    bool final_shown = false;
};

// Waits until the window shows want in box (cursor aside); false after timeout_ms.
bool wait_shown(FrameWatch& x, Window w, const Setup& s, const Picture& want, const CellBox& box, int timeout_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    unsigned long serial;
    while (std::chrono::steady_clock::now() < end) {
        if (x.shows(w, want, box, s.scale, s.foreground, s.background, &serial)) return true;
        x.collect(20);
    }
    return false;
}

constexpr int EFFECT_KEYS = 10;

Figures measure(FrameWatch& x, const Setup& s, const Dialog& dialog, double seconds) {
    Figures f;
    Picture start = expected(s, {});
    Picture opened = expected(s, dialog.open);
    std::vector<std::string> all = dialog.open;
    all.insert(all.end(), dialog.burst.begin(), dialog.burst.end());
    Picture final = expected(s, all);

    // Exec to the first frame that shows the main screen.
    uint32_t t_exec = x.server_time();
    int pid = spawn({s.bin + "/vekfont"}, s.window_dir, s.env);
    Window w = x.wait_for_window(10000);
    if (!w) die("the manager's window did not appear");
    x.focus(w);
    for (int tries = 0; tries < 500 && f.exec_ms < 0; ++tries) {
        unsigned long serial;
        if (x.shows(w, start, all_cells(start), s.scale, s.foreground, s.background, &serial)) {
            x.collect(0);
            uint32_t last = t_exec;
            for (const DamageEvent& d : x.damage(w))
                if (d.serial < serial) last = std::max(last, d.time_ms);
            f.exec_ms = double(last - t_exec);
            break;
        }
        x.collect(10);
    }

    // Into the dialog, then left alone.
    for (const std::string& k : dialog.open) {
        x.send_keys({k});
        sleep_ms(150);
    }
    if (!wait_shown(x, w, s, opened, all_cells(opened), 5000)) die(dialog.name + ": the dialog did not open");
    sleep_ms(1000);
    TaskTotals a = task_totals(pid);
    auto t0 = std::chrono::steady_clock::now();
    sleep_ms(int(seconds * 1000));
    TaskTotals b = task_totals(pid);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    f.idle_share = (b.cpu_seconds - a.cpu_seconds) / wall;
    f.wakeups = double(b.runs - a.runs) / wall;

    // One key at a time, at any moment of a blinking cursor's six-tick period, to the frame
    // that shows its whole effect, cursor and all (the headless picture of the same keys).
    std::vector<std::string> typed = dialog.open;
    std::vector<double> effect;
    for (int k = 0; k < EFFECT_KEYS; ++k) {
        typed.push_back(dialog.pair[size_t(k) % 2]);
        Picture want = expected(s, typed, VEK_BIN_DIR);
        sleep_ms(100 + std::rand() % 330);
        x.collect(1);
        x.forget_damage();
        uint32_t t_key = x.server_time();
        x.send_keys({typed.back()});
        unsigned long last_wrong_serial = 0;
        bool shown = false;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!shown && std::chrono::steady_clock::now() < until) {
            unsigned long serial;
            shown = x.shows(w, want, all_cells(want), s.scale, s.foreground, s.background, &serial, 0);
            if (!shown) {
                last_wrong_serial = serial;
                x.collect(2);
            }
        }
        x.collect(0);
        double ms = 1e9;
        for (const Frame& fr : frames_of(x.damage(w)))
            if (shown && fr.first_ms - t_key <= 0x7FFFFFFF && fr.last_serial >= last_wrong_serial) {
                ms = double(fr.last_ms - t_key);
                break;
            }
        effect.push_back(ms);
        sleep_ms(100);
    }
    std::sort(effect.begin(), effect.end());
    f.effect_ms = effect[effect.size() / 2];
    f.slowest_effect_ms = effect.back();
    opened = expected(s, typed);
    all = typed;
    all.insert(all.end(), dialog.burst.begin(), dialog.burst.end());
    final = expected(s, all);

    // The burst: queued while the program is stopped, so all of it waits when it goes on.
    CellBox box = differing_cells(opened, final);
    kill(pid, SIGSTOP);
    sleep_ms(50);
    x.send_keys(dialog.burst);
    XSync(x.display(), False);
    sleep_ms(50);
    x.collect(1);
    x.forget_damage();
    uint32_t t_burst = x.server_time();
    kill(pid, SIGCONT);
    // The final frame: the first one after the last read that did not show the final picture.
    unsigned long last_wrong_serial = 0;
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto right_since = std::chrono::steady_clock::time_point::max();
    while (std::chrono::steady_clock::now() < limit) {
        x.collect(10);
        unsigned long serial;
        if (x.shows(w, final, box, s.scale, s.foreground, s.background, &serial)) {
            auto now = std::chrono::steady_clock::now();
            if (right_since == std::chrono::steady_clock::time_point::max()) right_since = now;
            if (now - right_since > std::chrono::milliseconds(1000)) break;
        } else {
            if (std::getenv("BENCH_DEBUG")) {
                std::string cmd = "xwd -id " + std::to_string(w) + " -silent | convert xwd:- /tmp/bench_wrong.png";
                if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "xwd failed\n");
                std::fprintf(stderr, "wrong at serial %lu\n", serial);
            }
            last_wrong_serial = serial;
            right_since = std::chrono::steady_clock::time_point::max();
        }
    }
    f.final_shown = right_since != std::chrono::steady_clock::time_point::max();
    if (!f.final_shown && std::getenv("BENCH_DEBUG")) {
        std::string cmd = "xwd -id " + std::to_string(w) + " -silent | convert xwd:- /tmp/bench_debug.png";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "xwd failed\n");
        fs::copy_file(s.headless_dir + "/expected.png", "/tmp/bench_expected.png", fs::copy_options::overwrite_existing);
        std::fprintf(stderr, "box %d,%d-%d,%d\n", box.col1, box.row1, box.col2, box.row2);
    }
    std::vector<Frame> frames = frames_of(x.damage(w));
    for (const Frame& fr : frames) {
        if (fr.first_ms - t_burst > 0x7FFFFFFF) continue;  // before the burst
        ++f.frames;
        // A read between the parts of one frame sees it half drawn: a frame whose last part
        // came after the last wrong read is the one that completed the picture.
        if (fr.last_serial >= last_wrong_serial) {
            f.burst_ms = double(fr.last_ms - t_burst);
            break;
        }
    }
    f.peak_mib = double(peak_rss_kib(pid)) / 1024.0;
    kill(pid, SIGKILL);
    wait_exit(pid);
    return f;
}

struct Range {
    double lo = 1e300, hi = -1e300;
    void add(double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    std::string text(const char* format) const {
        char a[32], b[32];
        std::snprintf(a, sizeof a, format, lo);
        std::snprintf(b, sizeof b, format, hi);
        return std::string(a) == b ? a : std::string(a) + "-" + b;
    }
};

}  // namespace

int main(int argc, char** argv) {
    int runs = 3, scale = 2;
    double seconds = 10;
    std::string bin = VEK_BIN_DIR, only;
    std::vector<std::string> env;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) die("missing value after " + a);
            return argv[++i];
        };
        if (a == "--runs") runs = int(whole_number_argument("bench_window", a, value(), 1, 1000));
        else if (a == "--seconds") seconds = seconds_argument("bench_window", a, value(), 3600);
        else if (a == "--scale") scale = int(whole_number_argument("bench_window", a, value(), 1, 8));
        else if (a == "--bin") bin = value();
        else if (a == "--env") env.push_back(value());
        else if (a == "--only") only = value();
        else {
            std::fprintf(stderr,
                         "usage: bench_window [--runs N] [--seconds S] [--scale N] [--bin DIR] [--env NAME=VALUE]... "
                         "[--only DIALOG]\n");
            return 2;
        }
    }
    try {
        XServer server;
        setenv("DISPLAY", server.name().c_str(), 1);
        Display* d = XOpenDisplay(server.name().c_str());
        if (!d) die("cannot connect to " + server.name());
        FrameWatch x(d);
        Setup s = prepare(bin, scale, env);

        std::printf("bench_window: %s, scale %d, %d run%s, idle over %.0f s%s\n", bin.c_str(), scale, runs,
                    runs == 1 ? "" : "s", seconds, env.empty() ? "" : "");
        for (const std::string& e : env) std::printf("  with %s\n", e.c_str());
        std::printf("%-18s %-14s %-12s %-12s %-20s %-16s %-8s %-6s %s\n", "dialog", "idle CPU %", "wake-ups/s",
                    "exec->frame", "key->effect ms", "burst->final ms", "frames", "lost", "peak RSS MiB");
        for (const Dialog& dialog : dialogs()) {
            if (!only.empty() && dialog.name != only) continue;
            Range idle, wake, exec, burst, frames, rss, effect, slowest_effect;
            int lost = 0;
            for (int r = 0; r < runs; ++r) {
                Figures f = measure(x, s, dialog, seconds);
                idle.add(f.idle_share * 100);
                wake.add(f.wakeups);
                exec.add(f.exec_ms);
                burst.add(f.burst_ms);
                effect.add(f.effect_ms);
                slowest_effect.add(f.slowest_effect_ms);
                frames.add(f.frames);
                rss.add(f.peak_mib);
                if (!f.final_shown) ++lost;
            }
            std::printf("%-18s %-14s %-12s %-12s %-20s %-16s %-8s %-6s %s\n", dialog.name.c_str(), idle.text("%.2f").c_str(),
                        wake.text("%.0f").c_str(), exec.text("%.0f").c_str(),
                        (effect.text("%.0f") + " / " + slowest_effect.text("%.0f")).c_str(), burst.text("%.0f").c_str(),
                        frames.text("%.0f").c_str(), lost ? (std::to_string(lost) + "/" + std::to_string(runs)).c_str() : "none",
                        rss.text("%.1f").c_str());
            std::fflush(stdout);
        }
        // What a DOS program's key loop is when nothing lets it sleep: ask again and again.
        int spin = spawn_busy_loop();
        sleep_ms(200);
        TaskTotals a = task_totals(spin);
        auto t0 = std::chrono::steady_clock::now();
        sleep_ms(int(seconds * 1000));
        TaskTotals b = task_totals(spin);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        kill(spin, SIGKILL);
        wait_exit(spin);
        std::printf("%-18s %-14.2f %-12.0f\n", "busy-polling loop", (b.cpu_seconds - a.cpu_seconds) / wall * 100,
                    double(b.runs - a.runs) / wall);
        fs::remove_all(fs::path(s.window_dir).parent_path());
        XCloseDisplay(d);
    } catch (const std::exception& e) {
        die(e.what());
    }
    return 0;
}
