// Measures the terminal back end of the real manager in a pseudo-terminal of its own:
//   - exec to the first whole frame, with a terminal that answers the start-up queries and
//     with one that never does;
//   - per dialog (main screen, file selector, file-name editor, Hangul editor, symbol picker,
//     yes/no question, the main screen while a macro records, a message box): the CPU share of one core and the wake-ups a second while it waits 10 s
//     for a key, the time from a burst of 100 keys typed at once to the final frame (and how
//     many frames it took), and the peak resident memory; next to a loop that polls without
//     sleeping for the same 10 s;
//   - bytes sent in text, sixel (drawn over in place as in xterm, and as patches) and kitty
//     modes: the first frame, a cursor blink, a Down on the main screen, 50 Downs.
//
//   bench_terminal BIN_DIR FONT_DIR [IDLE_SECONDS]

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_common/arguments.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct ProcStat {
    double cpu = 0;       // seconds, summed over the threads (schedstat: nanoseconds)
    long switches = 0;    // voluntary and involuntary context switches: the wake-ups
    long peak_kb = 0;
};

ProcStat proc_stat(pid_t pid) {
    ProcStat s;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close != std::string::npos) {
        std::vector<std::string> f;
        std::string cur;
        for (size_t i = close + 2; i < text.size(); ++i) {
            if (text[i] == ' ') f.push_back(cur), cur.clear();
            else cur += text[i];
        }
        if (f.size() > 12) s.cpu = (std::atof(f[11].c_str()) + std::atof(f[12].c_str())) / double(sysconf(_SC_CLK_TCK));
    }
    // The clock ticks of stat count in hundredths of a second, too coarse for an idle program.
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = opendir(tasks.c_str())) {
        double ns_total = 0;
        bool any = false;
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream sched(tasks + "/" + e->d_name + "/schedstat");
            double ns = 0;
            if (sched >> ns) ns_total += ns, any = true;
        }
        closedir(d);
        if (any) s.cpu = ns_total / 1e9;
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            s.switches += std::atol(line.c_str() + line.find(':') + 1);
        if (line.rfind("VmHWM:", 0) == 0) s.peak_kb = std::atol(line.c_str() + 6);
    }
    return s;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

enum class Answer { never, vt220, xterm_sixel, other_sixel, kitty };

// The manager in a pseudo-terminal; what it writes is read and kept with the time it came.
class Session {
public:
    Session(const std::string& bin, const std::string& dir, const std::string& graphics, Answer answer)
        : answer_(answer) {
        // 100 x 30 cells of 8 x 17 pixels: room for the picture in every mode.
        winsize ws{30, 100, 800, 510};
        started_ = Clock::now();
        pid_ = forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            if (!graphics.empty()) setenv("VEK_TERMINAL_GRAPHICS", graphics.c_str(), 1);
            execl((bin + "/vekfont").c_str(), "vekfont", nullptr);
            _exit(127);
        }
    }
    ~Session() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(master_);
    }
    pid_t pid() const { return pid_; }
    const std::string& output() const { return output_; }
    Clock::time_point started() const { return started_; }

    void type(const std::string& keys) {
        if (write(master_, keys.data(), keys.size()) != ssize_t(keys.size())) std::perror("write");
    }
    // Reads until done() holds or timeout_ms pass; false on timeout.
    template <class F>
    bool wait_for(F done, int timeout_ms) {
        auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (!done()) {
            if (Clock::now() > end) return false;
            read_some(20);
        }
        return true;
    }
    // Reads until nothing came for quiet_ms (or limit_ms passed); the time of the last byte.
    Clock::time_point drain(int quiet_ms, int limit_ms = 10000) {
        auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
        while (Clock::now() < end)
            if (!read_some(quiet_ms)) break;
        return last_byte_;
    }
    // The first frame sent after byte `from` (a bell alone is no frame): the time its last byte
    // came, or the start time when none came within limit_ms.
    Clock::time_point first_frame_after(size_t from, int limit_ms) {
        auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
        while (output_.find_first_not_of('\a', from) == std::string::npos) {
            if (Clock::now() > end) return started_;
            read_some(20);
        }
        return drain(15, 1000);
    }
    void print_chunks(size_t from, Clock::time_point t0) const {
        for (const auto& c : chunks_)
            if (c.offset >= from)
                std::printf("    chunk at byte %zu, %.1f ms after the one before, %.1f ms after t0\n", c.offset, c.gap_before_ms,
                            std::chrono::duration<double, std::milli>(c.at - t0).count());
    }
    // The bursts of output (a frame each) since byte `from`: separated by 15 ms of quiet.
    int frames_since(size_t from) const {
        int n = 0;
        bool first = true;
        for (const auto& c : chunks_)
            if (c.offset >= from) {
                if (first || c.gap_before_ms >= 15) ++n;
                first = false;
            }
        return n;
    }

private:
    bool read_some(int timeout_ms) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return false;
        char buf[65536];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return false;
        auto now = Clock::now();
        chunks_.push_back({output_.size(), std::chrono::duration<double, std::milli>(now - last_byte_).count(), now});
        last_byte_ = now;
        output_.append(buf, size_t(n));
        answer();
        return true;
    }
    void reply(const std::string& s) {
        if (write(master_, s.data(), s.size()) != ssize_t(s.size())) std::perror("reply");
    }
    // Answers the start-up queries as the chosen kind of terminal would.
    void answer() {
        if (answer_ == Answer::never) return;
        while (true) {
            size_t da = output_.find("\x1b[c", answered_);
            size_t name = output_.find("\x1b[>q", answered_);
            size_t next = std::min(da, name);
            if (next == std::string::npos) return;
            if (next == name) {
                if (answer_ == Answer::xterm_sixel) reply("\x1bP>|XTerm(379)\x1b\\");
                answered_ = name + 4;
            } else {
                reply(answer_ == Answer::xterm_sixel || answer_ == Answer::other_sixel ? "\x1b[?63;1;2;4;6;9;15;22c"
                      : answer_ == Answer::kitty ? "\x1b_Gi=31;OK\x1b\\\x1b[?62;c"
                                                 : "\x1b[?62;1;2;6;22c");
                answered_ = da + 3;
            }
        }
    }

    struct Chunk {
        size_t offset;
        double gap_before_ms;
        Clock::time_point at;
    };
    Answer answer_;
    pid_t pid_ = -1;
    int master_ = -1;
    std::string output_;
    size_t answered_ = 0;
    std::vector<Chunk> chunks_;
    Clock::time_point started_, last_byte_ = Clock::now();
};

// The program's CPU share and wake-ups a second while it is left alone for the given seconds
// (the bench keeps reading what it writes).
struct IdleFigures {
    double cpu_percent = 0, wakeups_per_second = 0;
};

IdleFigures idle_for(Session& p, int idle_seconds) {
    ProcStat before = proc_stat(p.pid());
    auto t0 = Clock::now();
    while (ms_since(t0) < idle_seconds * 1000.0) p.drain(200, 500);
    ProcStat after = proc_stat(p.pid());
    double seconds = ms_since(t0) / 1000.0;
    return {100.0 * (after.cpu - before.cpu) / seconds, double(after.switches - before.switches) / seconds};
}

// The first frame is whole when the last row of the main screen has come: the sample line in
// text mode, the end of the picture in the graphics modes.
bool first_frame_done(const std::string& out, const std::string& graphics) {
    if (graphics == "text") return out.find("abcdefghijklm") != std::string::npos;
    size_t picture = out.find(graphics == "kitty" ? "a=T" : "q\"1;1;640;400");
    return picture != std::string::npos && out.find("\x1b\\", picture) != std::string::npos &&
           (graphics != "kitty" || out.find("m=0;", picture) != std::string::npos);
}

struct Dialog {
    const char* name;
    std::vector<std::string> enter;  // keys from the main screen
    std::string wait_for;       // bytes that show it is open
    std::string burst_key;      // typed 100 times (or the pair alternating)
    std::string burst_key_2;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_terminal BIN_DIR FONT_DIR [IDLE_SECONDS]\n");
        return 2;
    }
    std::string bin = argv[1], fonts = argv[2];
    int idle_seconds = argc > 3 ? int(whole_number_argument("bench_terminal", "IDLE_SECONDS", argv[3], 1, 3600)) : 10;
    char tmpl[] = "/tmp/vekbench.XXXXXX";
    std::string dir = mkdtemp(tmpl);
    if (std::system(("cp " + fonts + "/*.* " + dir + "/ && cd " + dir + " && " + bin +
                     "/divovevo --backend terminal >/dev/null").c_str()) != 0) {
        std::fprintf(stderr, "bench_terminal: cannot prepare %s\n", dir.c_str());
        return 1;
    }
    // 59 Korean entries (room for one more), and 500 more files for the file selector.
    std::vector<uint8_t> lib(24604, 0);
    lib[0] = 59;
    for (int i = 0; i < 59; ++i) std::memcpy(&lib[23044 + 13 * size_t(i)], "VEK.KOR", 7);
    write_file(dir + "/vekfont.lib", lib);
    for (int i = 0; i < 500; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/F%03d.KOR", i);
        write_file(dir + name, {1});
    }

    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("vekfont terminal back end, %s\n\n", dir.c_str());

    // Exec to the first whole frame.
    struct Start {
        const char* what;
        std::string graphics;
        Answer answer;
    } starts[] = {{"text, the terminal answers", "text", Answer::vt220},
                  {"text, the terminal never answers", "", Answer::never},
                  {"sixel (xterm)", "", Answer::xterm_sixel},
                  {"kitty graphics", "", Answer::kitty}};
    std::printf("exec to the first whole frame (median of 7; range):\n");
    for (const Start& s : starts) {
        std::vector<double> times;
        std::string shown = s.graphics.empty() ? (s.answer == Answer::xterm_sixel ? "sixel" : s.answer == Answer::kitty ? "kitty" : "text") : s.graphics;
        for (int run = 0; run < 7; ++run) {
            Session p(bin, dir, s.graphics == "text" ? "" : s.graphics, s.answer);
            if (p.wait_for([&] { return first_frame_done(p.output(), shown); }, 5000)) times.push_back(ms_since(p.started()));
        }
        std::sort(times.begin(), times.end());
        if (times.empty())
            std::printf("  %-34s no frame\n", s.what);
        else
            std::printf("  %-34s %6.1f ms  (%.1f-%.1f)\n", s.what, median(times), times.front(), times.back());
    }

    // The fonts of the directory are read only when a picture needs them: start-up does not
    // grow with them (here no picture needs them).
    {
        std::string many = dir + "/many";
        std::string links = dir + "/links";
        std::system(("mkdir -p " + many + " " + links + " && cp " + dir + "/*.* " + many + "/ && cp " + dir + "/*.* " + links +
                     "/").c_str());
        std::ifstream in(dir + "/VEK.KOR", std::ios::binary);
        std::vector<uint8_t> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (int i = 0; i < 100 && !font.empty(); ++i) {
            std::vector<uint8_t> copy = font;
            copy[size_t(i) * 97 % copy.size()] ^= 0x55;  // a content of its own
            char name[32];
            std::snprintf(name, sizeof name, "/K%03d.KOR", i);
            write_file(many + name, copy);
        }
        for (int i = 0; i < 5000; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/L%04d.KOR", i);
            if (symlink("VEK.KOR", (links + name).c_str()) != 0) break;
        }
        std::printf("\nexec to the first whole frame by the fonts in the directory (text, median of 7):\n");
        for (const auto& [what, where] : {std::pair<const char*, std::string>{"the shipped fonts", dir},
                                          {"and 100 more distinct *.KOR", many},
                                          {"and 5,000 links to one *.KOR", links}}) {
            std::vector<double> times;
            for (int run = 0; run < 7; ++run) {
                Session p(bin, where, "text", Answer::vt220);
                if (p.wait_for([&] { return first_frame_done(p.output(), "text"); }, 5000)) times.push_back(ms_since(p.started()));
            }
            std::printf("  %-34s %6.1f ms\n", what, median(times));
        }
    }

    // The same wait, polling without sleeping.
    {
        pid_t busy = fork();
        if (busy == 0) {
            auto end = Clock::now() + std::chrono::seconds(idle_seconds);
            while (Clock::now() < end) {
                pollfd p{0, POLLIN, 0};
                poll(&p, 0, 0);
            }
            _exit(0);
        }
        ProcStat before = proc_stat(busy);
        std::this_thread::sleep_for(std::chrono::seconds(idle_seconds) - std::chrono::milliseconds(100));
        ProcStat after = proc_stat(busy);
        waitpid(busy, nullptr, 0);
        std::printf("\na loop polling without sleeping for %d s: %.1f %% of one core, %.0f wake-ups/s\n", idle_seconds,
                    100.0 * (after.cpu - before.cpu) / (idle_seconds - 0.1),
                    double(after.switches - before.switches) / (idle_seconds - 0.1));
    }

    // The keys of a burst change what the screen shows for good (the cursor's place alone may
    // not: it blinks).
    Dialog dialogs[] = {
        {"main screen (59 entries)", {}, "", "\x1b[B", ""},
        {"yes/no question", {"\x1bx"}, "\xEC\x9E\x91\xEC\x97\x85", "\x1b[C", "\x1b[D"},
        {"file-name editor", {"\x1b[2~"}, "\xEC\x82\xAC\xEC\x9A\xA9\xED\x95\x98\xEC\x8B\xA4", "a", ""},
        {"file selector (510 files)", {"\x1b[2~", "\r", "\x1b[H"}, "[RETURN]", "\x1b[B", ""},
        {"Hangul editor", {"\x1b[2~", "\r", "v", "\r"}, "\xEC\xA0\x81\xEC\x96\xB4", "r", "k"},
        {"symbol picker", {"\x1b[2~", "\r", "v", "\r", "\x1bOS"}, "\xEA\xB7\xB8\xEB\xA6\xBC", "\x1b[6~", ""},
        // Shift-Ctrl-A (modifyOtherKeys) starts recording into macro A on the main screen.
        {"recording a macro", {"\x1b[27;6;65~"}, "", "\x1b[B", ""},
        // F10 on the free row: the file cannot be found.
        {"message box", {"\x1b[F", "\x1b[21~"}, "No such file", "\x1b[B", ""},
    };
    std::printf("\nper dialog, text mode (idle over %d s; a burst of 100 keys, 101 where they alternate, typed at once,\n"
                "to the frame that shows their end, and the frames sent for it):\n", idle_seconds);
    std::printf("  %-28s %10s %12s %14s %8s %10s\n", "", "idle CPU", "wake-ups/s", "100 keys", "frames", "peak RSS");
    const char* only = std::getenv("BENCH_DIALOG");
    for (const Dialog& d : dialogs) {
        if (only && std::string(d.name).find(only) == std::string::npos) continue;
        Session p(bin, dir, "text", Answer::vt220);
        if (!p.wait_for([&] { return first_frame_done(p.output(), "text"); }, 5000)) {
            std::printf("  %-28s no first frame\n", d.name);
            continue;
        }
        p.drain(300);
        size_t mark = p.output().size();
        // One key at a time, each given its time (the Hangul editor's font is read first).
        for (const std::string& key : d.enter) {
            p.type(key);
            p.drain(150, 600);
        }
        if (!d.wait_for.empty() && p.output().find(d.wait_for, mark) == std::string::npos)
            std::printf("  (%s: did not see it open)\n", d.name);
        p.drain(300);
        IdleFigures idle = idle_for(p, idle_seconds);
        // The keys alternate where a pair is given; an odd last one makes the end differ from
        // the start.
        std::string keys;
        int count = d.burst_key_2.empty() ? 100 : 101;
        for (int i = 0; i < count; ++i) keys += (i % 2 && !d.burst_key_2.empty()) ? d.burst_key_2 : d.burst_key;
        p.drain(5, 300);  // between two blinks
        size_t burst_from = p.output().size();
        auto typed = Clock::now();
        p.type(keys);
        auto last = p.first_frame_after(burst_from, 3000);
        double burst_ms = last > typed ? std::chrono::duration<double, std::milli>(last - typed).count() : -1;
        int frames = p.frames_since(burst_from);
        if (std::getenv("BENCH_CHUNKS")) p.print_chunks(burst_from, typed);
        p.drain(300, 1000);
        ProcStat end = proc_stat(p.pid());
        std::printf("  %-28s %8.2f %% %12.1f %11.1f ms %8d %7ld KB\n", d.name, idle.cpu_percent, idle.wakeups_per_second,
                    burst_ms, frames, end.peak_kb);
    }

    // The idle figures where the screen goes out as a picture.
    {
        struct Graphic {
            const char* what;
            Answer answer;
            const char* shown;
        } graphics[] = {{"sixel (xterm)", Answer::xterm_sixel, "sixel"}, {"kitty graphics", Answer::kitty, "kitty"}};
        std::printf("\nidle in the picture modes (over %d s): CPU, wake-ups/s\n", idle_seconds);
        std::printf("  %-16s %-22s %-22s %-22s\n", "", "main screen", "file-name editor", "yes/no question");
        for (const Graphic& g : graphics) {
            std::printf("  %-16s", g.what);
            for (const std::vector<std::string>& enter :
                 {std::vector<std::string>{}, std::vector<std::string>{"\x1b[2~"}, std::vector<std::string>{"\x1bx"}}) {
                Session p(bin, dir, "", g.answer);
                if (!p.wait_for([&] { return first_frame_done(p.output(), g.shown); }, 5000)) {
                    std::printf(" %-22s", "no first frame");
                    continue;
                }
                p.drain(300);
                for (const std::string& key : enter) {
                    p.type(key);
                    p.drain(150, 600);
                }
                p.drain(300);
                IdleFigures idle = idle_for(p, idle_seconds);
                char cell[64];
                std::snprintf(cell, sizeof cell, "%.2f %%, %.1f/s", idle.cpu_percent, idle.wakeups_per_second);
                std::printf(" %-22s", cell);
            }
            std::printf("\n");
        }
    }

    // Bytes per mode.
    struct Mode {
        const char* what;
        std::string graphics;
        Answer answer;
    } modes[] = {{"text", "text", Answer::vt220},
                 {"sixel, drawn over (xterm)", "", Answer::xterm_sixel},
                 {"sixel, patches (mlterm)", "", Answer::other_sixel},
                 {"kitty graphics", "", Answer::kitty}};
    std::printf("\nbytes sent:\n  %-28s %12s %14s %12s %12s\n", "", "first frame", "cursor blink", "one Down", "50 Downs");
    for (const Mode& m : modes) {
        Session p(bin, dir, m.graphics, m.answer);
        std::string shown = m.answer == Answer::kitty ? "kitty" : m.answer == Answer::vt220 ? "text" : "sixel";
        if (!p.wait_for([&] { return first_frame_done(p.output(), shown); }, 5000)) {
            std::printf("  %-28s no first frame\n", m.what);
            continue;
        }
        p.drain(300);
        size_t first = p.output().size();
        size_t before = p.output().size();
        p.type("\x1b[B");
        p.drain(300);
        size_t one_down = p.output().size() - before;
        before = p.output().size();
        for (int i = 0; i < 50; ++i) {
            p.type(i % 2 ? "\x1b[A" : "\x1b[B");
            p.drain(60);
        }
        p.drain(300);
        size_t fifty = p.output().size() - before;
        // The file-name editor's cursor blinks: bytes per blink over 3 s.
        p.type("\x1b[A\x1b[2~");
        p.drain(400);
        before = p.output().size();
        size_t frames_from = before;
        auto t0 = Clock::now();
        while (ms_since(t0) < 3000) p.drain(100, 500);
        int blinks = std::max(1, p.frames_since(frames_from));
        double per_blink = double(p.output().size() - before) / blinks;
        std::printf("  %-28s %10zu B %12.0f B %10zu B %10zu B\n", m.what, first, per_blink, one_down, fifty);
    }
    std::system(("rm -rf " + dir).c_str());
    return 0;
}
