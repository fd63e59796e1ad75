// The program's own cost per key with the headless driver: key storms of thousands of keys in
// each dialog (main screen, file selector with 500 fonts in the folder, both editors, symbol
// picker, yes/no question), run end to end with a key script; CPU time per key after the start-up's own cost,
// as the range over --runs runs. With two or more --bin directories the builds run side by side
// and the screens they end on are compared byte for byte (a faster build must draw the same).
//
// Then, in each dialog and also while a macro records and in a message box, the program left
// waiting for a key for --idle seconds (the key script's idle: step, which sleeps as a back end
// with a display does, until the tick the program wants): the share of one core and the
// wake-ups a second (context switches), after those of the same run without the wait, as the
// range over --idle-runs runs, for the first --bin (a build whose key scripts know idle:).
//
//   bench_headless [--runs N] [--keys N] [--idle SECONDS] [--idle-runs N] [--bin DIR]...
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_common/arguments.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "bench_headless: %s\n", message.c_str());
    std::exit(1);
}

struct Storm {
    std::string name;
    std::vector<std::string> open;     // script tokens that reach the dialog
    std::vector<std::string> pattern;  // repeated up to the storm's length
};

std::vector<Storm> storms() {
    std::vector<std::string> down_up(30, "Down");
    down_up.insert(down_up.end(), 30, "Up");
    return {
        {"main screen", {}, {"Down", "Up", "Down", "Down", "Up", "Up"}},
        // Far enough down and up again that the list scrolls and is drawn anew.
        {"file selector", {"Ins", "Enter"}, down_up},
        {"file-name editor", {"Ins"}, {"a", "b", "c", "Left", "Right", "Backspace", "Backspace", "Backspace"}},
        {"Hangul editor", {"Ins", "Enter", "Enter"}, {"k", "f", "j", "Backspace", "Backspace", "Backspace"}},
        {"symbol picker", {"Ins", "Enter", "Enter", "F4"}, {"Right", "Down", "Left", "Up", "PgDn", "PgUp"}},
        // Keys that move the highlight between the answers and never answer.
        {"yes/no question", {"Alt-X"}, {"Space", "Left", "Right", "Ctrl-D", "Ctrl-S"}},
    };
}

struct Run {
    double cpu_s = 0, wall_s = 0;
    long switches = 0;  // voluntary and involuntary context switches: the wake-ups
    int status = -1;
};

Run run(const std::string& bin, const std::string& dir, const std::string& script_file, const std::string& screen) {
    auto t0 = std::chrono::steady_clock::now();
    std::fflush(stdout);
    int pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("VEK_KEYS", script_file.c_str(), 1);
        setenv("VEK_SCREEN", screen.c_str(), 1);
        execl((bin + "/vekfont").c_str(), "vekfont", (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    Run r;
    r.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.cpu_s = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    r.switches = use.ru_nvcsw + use.ru_nivcsw;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

void write_script(const std::string& path, const std::vector<std::string>& tokens) {
    std::ofstream out(path);
    // One key a line: a script is read line by line.
    for (const std::string& t : tokens) out << t << '\n';
}

std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Range {
    double lo = 1e300, hi = -1e300;
    void add(double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

}  // namespace

int main(int argc, char** argv) {
    int runs = 5, idle_seconds = 10, idle_runs = 2;
    size_t keys = 20000;
    std::vector<std::string> bins;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = int(whole_number_argument("bench_headless", a, argv[++i], 1, 1000));
        else if (a == "--keys" && i + 1 < argc) keys = size_t(whole_number_argument("bench_headless", a, argv[++i], 1, 100000000));
        else if (a == "--bin" && i + 1 < argc) bins.push_back(argv[++i]);
        else if (a == "--idle" && i + 1 < argc) idle_seconds = int(whole_number_argument("bench_headless", a, argv[++i], 0, 3600));
        else if (a == "--idle-runs" && i + 1 < argc) idle_runs = int(whole_number_argument("bench_headless", a, argv[++i], 1, 1000));
        else {
            std::fprintf(stderr, "usage: bench_headless [--runs N] [--keys N] [--idle SECONDS] [--idle-runs N] [--bin DIR]...\n");
            return 2;
        }
    }
    if (bins.empty()) bins.push_back(VEK_BIN_DIR);

    std::string home = VEK_HOME_DIR;
    char tmpl[] = "/tmp/bench_headless.XXXXXX";
    if (!mkdtemp(tmpl)) die("mkdtemp failed");
    std::string dir = tmpl;
    for (const auto& e : fs::directory_iterator(home))
        if (e.is_regular_file()) fs::copy_file(e.path(), dir + "/" + e.path().filename().string());
    if (!fs::exists(dir + "/VEK.KOR")) die(home + " lacks the fonts: build the vekhome target first");
    for (int i = 0; i < 500; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "/F%03d.KOR", i);
        fs::create_hard_link(dir + "/VEK.KOR", dir + name);
    }
    // vekhome's driver is headless; a library of three Korean entries.
    write_script(dir + "/library.keys", {"Ins", "Enter", "Enter", "a", "b", "Enter", "Ins", "Enter", "Enter", "c", "d",
                                         "Enter", "Ins", "Enter", "Enter", "e", "f", "Enter", "F2", "Alt-X", "y"});
    if (run(bins[0], dir, dir + "/library.keys", dir + "/unused.png").status != 10) die("making the library failed");

    std::printf("bench_headless: %zu keys a storm, %d runs; CPU time per key after the start-up, microseconds\n",
                keys, runs);
    std::printf("%-18s", "storm");
    for (const std::string& b : bins) std::printf(" %-28s", b.substr(b.size() > 28 ? b.size() - 28 : 0).c_str());
    std::printf(" %s\n", bins.size() > 1 ? "final screens" : "");
    for (const Storm& s : storms()) {
        std::vector<std::string> start = s.open, storm = s.open;
        for (size_t i = 0; i < keys; ++i) storm.push_back(s.pattern[i % s.pattern.size()]);
        write_script(dir + "/start.keys", start);
        write_script(dir + "/storm.keys", storm);
        std::printf("%-18s", s.name.c_str());
        std::vector<std::string> screens;
        for (size_t b = 0; b < bins.size(); ++b) {
            Range per_key;
            std::string screen = dir + "/screen" + std::to_string(b) + ".png";
            for (int r = 0; r < runs; ++r) {
                Run base = run(bins[b], dir, dir + "/start.keys", dir + "/start.png");
                Run full = run(bins[b], dir, dir + "/storm.keys", screen);
                if (base.status != 3 || full.status != 3) die(s.name + ": the run did not end at a key wait");
                per_key.add((full.cpu_s - base.cpu_s) / double(keys) * 1e6);
            }
            char cell[64];
            std::snprintf(cell, sizeof cell, "%.2f-%.2f", per_key.lo, per_key.hi);
            std::printf(" %-28s", cell);
            screens.push_back(bytes_of(screen));
        }
        if (bins.size() > 1) {
            bool same = std::all_of(screens.begin(), screens.end(), [&](const std::string& x) { return x == screens[0]; });
            std::printf(" %s", same ? "identical" : "DIFFER");
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    if (idle_seconds > 0) {
        std::vector<std::pair<std::string, std::vector<std::string>>> waits;
        for (const Storm& s : storms()) waits.emplace_back(s.name, s.open);
        waits.emplace_back("recording a macro", std::vector<std::string>{"Shift-Ctrl-A"});
        waits.emplace_back("message box", std::vector<std::string>{"End", "F10"});  // the free row's file
        std::printf("\nidle %d s at each, %d runs, %s: %% of one core, wake-ups/s\n", idle_seconds, idle_runs, bins[0].c_str());
        for (const auto& [name, open] : waits) {
            std::vector<std::string> idled = open;
            idled.push_back("idle:" + std::to_string(idle_seconds));
            write_script(dir + "/start.keys", open);
            write_script(dir + "/idle.keys", idled);
            Range share, wakeups;
            for (int r = 0; r < idle_runs; ++r) {
                Run base = run(bins[0], dir, dir + "/start.keys", dir + "/start.png");
                Run idle = run(bins[0], dir, dir + "/idle.keys", dir + "/idle.png");
                if (base.status != 3 || idle.status != 3) die(name + ": the run did not end at a key wait");
                share.add((idle.cpu_s - base.cpu_s) / idle_seconds * 100);
                wakeups.add(double(idle.switches - base.switches) / idle_seconds);
            }
            std::printf("%-18s %.2f-%.2f %%   %.1f-%.1f wake-ups/s\n", name.c_str(), std::max(0.0, share.lo),
                        std::max(0.0, share.hi), wakeups.lo, wakeups.hi);
            std::fflush(stdout);
        }
    }
    fs::remove_all(dir);
    return 0;
}
