// Figures of the file layer in a large directory (5,000 files unless --files is given):
//   1. in-process CPU time of one font load as Enter and F10 do it (the Korean and the English
//      loader on a name found case-insensitively), of one open and close alone, and of one
//      listing pass of the file selector (*.KOR, then the directory pass, then the sort);
//   2. end to end, the CPU time (user + system) of the real manager per Enter, per F10 + Esc
//      and per file selector opened and left (Ins Enter Esc), from two headless runs that differ
//      only in the number of those keys.
//
//   bench_files [--files N] [--rounds N] [BIN_DIR FONT_DIR]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <time.h>
#include <vector>

#include "driverformat/image_format.h"
#include "files/dir_listing.h"
#include "fonts/english_fonts.h"
#include "fonts/korean_font.h"
#include "platform/dir_index.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "screen/video_driver.h"
#include "bench_common/arguments.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "bench_files: %s\n", message.c_str());
    std::exit(1);
}

double cpu_now() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU seconds per call of f over n calls, the best of three runs (the least disturbed).
template <class F>
double per_call(int n, F f) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        double start = cpu_now();
        for (int i = 0; i < n; ++i) f();
        best = std::min(best, (cpu_now() - start) / n);
    }
    return best;
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The directory: the built fonts, a library naming VEK.KOR and VEK.ENG, a headless driver,
// and filler files up to the count, some of them in lower or mixed case as a copied-in
// collection has them.
void prepare(const std::string& dir, const std::string& fonts, int files) {
    int made = 0;
    for (const auto& e : fs::directory_iterator(fonts)) {
        std::string name = e.path().filename().string();
        if (name == "vekvideo.drv" || name.find('.') == std::string::npos || !e.is_regular_file()) continue;
        std::string ext = name.substr(name.find('.'));
        if (ext != ".KOR" && ext != ".ENG" && ext != ".LIN" && ext != ".GRF") continue;
        fs::copy_file(e.path(), dir + "/" + name);
        ++made;
    }
    if (!fs::exists(dir + "/VEK.KOR") || !fs::exists(dir + "/VEK.ENG")) die(fonts + " lacks the built fonts");
    drvimg::Settings s;
    s.backend = drvimg::Backend::headless;
    write_bytes(dir + "/vekvideo.drv", drvimg::build(s));
    std::vector<uint8_t> lib(24604, 0);
    lib[0] = 1;
    lib[2] = 1;
    std::memcpy(&lib[23044], "VEK.KOR", 7);
    std::memcpy(&lib[23824], "VEK.ENG", 7);
    write_bytes(dir + "/VEKFONT.LIB", lib);
    made += 2;
    for (int i = 0; made < files; ++i, ++made) {
        char name[32];
        const char* forms[] = {"F%05d.TXT", "f%05d.doc", "Fo%04d.Txt"};
        std::snprintf(name, sizeof name, forms[i % 3], i);
        std::ofstream(dir + "/" + name) << "x";
    }
}

// User plus system CPU seconds of one headless run of the manager with this key script.
double run_cpu(const std::string& bin, const std::string& dir, const std::string& keys) {
    pid_t pid = fork();
    if (pid < 0) die("fork failed");
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("VEK_KEYS", keys.c_str(), 1);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0), dup2(null, 1), dup2(null, 2);
        std::string exe = bin + "/vekfont";
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) < 0) die("wait4 failed");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 10) die("the manager did not leave normally for: " + keys.substr(0, 60));
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
}

std::string repeat(const std::string& keys, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += keys + " ";
    return s;
}

// CPU time of the manager per repetition of keys: the difference of a run with n repetitions
// and one without, the smallest of three pairs.
double e2e_per_key(const std::string& bin, const std::string& dir, const std::string& prefix, const std::string& keys, int n) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        double base = run_cpu(bin, dir, prefix + "Alt-X y");
        double with = run_cpu(bin, dir, prefix + repeat(keys, n) + "Alt-X y");
        best = std::min(best, (with - base) / n);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int files = 5000, rounds = 400;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--files" && i + 1 < argc) files = int(whole_number_argument("bench_files", a, argv[++i], 1, 100000));
        else if (a == "--rounds" && i + 1 < argc) rounds = int(whole_number_argument("bench_files", a, argv[++i], 1, 100000000));
        else if (a == "-h" || a == "--help") {
            std::printf("usage: bench_files [--files N] [--rounds N] [BIN_DIR FONT_DIR]\n");
            return 0;
        } else rest.push_back(a);
    }
    std::string bin = VEK_BIN_DIR, fonts = VEK_HOME_DIR;
    if (rest.size() == 2) bin = rest[0], fonts = rest[1];
    else if (!rest.empty()) die("give both BIN_DIR and FONT_DIR, or neither");
    if (files < 20 || rounds < 1) die("--files takes at least 20, --rounds at least 1");

    char tmpl[] = "/tmp/vekbench-files.XXXXXX";
    if (!mkdtemp(tmpl)) die("mkdtemp failed");
    std::string dir = tmpl;
    prepare(dir, fonts, files);
    size_t count = size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}));
    std::printf("directory: %zu files\n", count);
    // The file layer keeps a directory's name index only once the directory has been left
    // unchanged for a few seconds, as a collection is while it is used.
    sleep(4);

    if (chdir(dir.c_str()) != 0) die("chdir failed");
    dos_paths_reset();
    if (load_video_driver("vekvideo.drv") != 1) die("the headless driver did not load");

    double open_close = per_call(rounds, [] {
        DosHandle h = dos_open_read("vek.kor");
        if (h == DOS_NO_HANDLE) die("vek.kor did not open");
        dos_close(h);
    });
    double rescan = per_call(std::max(1, rounds / 20), [] {
        dir_index_forget();
        DosHandle h = dos_open_read("vek.kor");
        if (h == DOS_NO_HANDLE) die("vek.kor did not open");
        dos_close(h);
    });
    double korean = per_call(rounds, [] {
        if (load_korean_font("vek.kor") != 1) die("vek.kor did not load");
    });
    double english = per_call(rounds, [] {
        if (load_english_font("vek.eng") != 1) die("vek.eng did not load");
    });
    double listing = per_call(std::max(1, rounds / 20), [] {
        reset_listing();
        if (list_files("C:", "\\", "*", ".KOR") != 1 || list_directories("C:", "\\") != 1) die("listing failed");
        sort_listing();
    });
    std::printf("in-process CPU time per call (best of 3 x %d):\n", rounds);
    std::printf("  open + close of VEK.KOR          %8.1f us\n", open_close * 1e6);
    std::printf("  the same, the directory re-read  %8.1f us  (after a change of the directory)\n", rescan * 1e6);
    std::printf("  load_korean_font (Enter, F10)     %8.1f us\n", korean * 1e6);
    std::printf("  load_english_font (Enter, F10)    %8.1f us\n", english * 1e6);
    std::printf("  selector listing *.KOR + dirs     %8.1f us  (%u entries)\n", listing * 1e6, unsigned(entry_count));

    // Enough keys that the difference of the two runs stands well above the noise of a start.
    int n = std::max(100, rounds * 5);
    double enter = e2e_per_key(bin, dir, "", "Enter", n);
    double f10 = e2e_per_key(bin, dir, "", "F10 Esc", n);
    double selector = e2e_per_key(bin, dir, "", "Ins Enter Esc", std::max(10, n / 50));
    std::printf("the manager end to end, CPU time per key sequence (best of 3):\n");
    std::printf("  Enter on VEK.KOR                  %8.1f us\n", enter * 1e6);
    std::printf("  F10 Esc on VEK.KOR                %8.1f us\n", f10 * 1e6);
    std::printf("  Ins Enter Esc (file selector)     %8.1f us\n", selector * 1e6);

    if (chdir("/") != 0) die("chdir failed");
    fs::remove_all(dir);
    return 0;
}
