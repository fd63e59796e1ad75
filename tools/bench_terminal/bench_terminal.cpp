// Measures the terminal back end of the real manager in a pseudo-terminal: the bytes sent to
// the terminal for the first frame and per key press on the main screen, and the CPU share of
// one core while it waits for a key, next to that of a loop that polls without sleeping.
//
//   bench_terminal BIN_DIR FONT_DIR

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Reads what the program writes until it has been quiet for quiet_ms; returns the byte count.
size_t drain(int fd, int quiet_ms) {
    size_t total = 0;
    char buf[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, quiet_ms) <= 0) return total;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return total;
        total += size_t(n);
    }
}

double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> f;
    std::string cur;
    for (size_t i = close + 2; i < s.size(); ++i) {
        if (s[i] == ' ') f.push_back(cur), cur.clear();
        else cur += s[i];
    }
    // Fields 14 and 15 of the line (utime, stime) are the 12th and 13th after the name.
    double ticks = std::atof(f[11].c_str()) + std::atof(f[12].c_str());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_terminal BIN_DIR FONT_DIR\n");
        return 2;
    }
    std::string bin = argv[1], fonts = argv[2];
    char tmpl[] = "/tmp/vekbench.XXXXXX";
    std::string dir = mkdtemp(tmpl);
    if (std::system(("cp " + fonts + "/*.* " + dir + "/ && cd " + dir + " && " + bin +
                     "/divovevo --backend terminal >/dev/null").c_str()) != 0) {
        std::fprintf(stderr, "bench_terminal: cannot prepare %s\n", dir.c_str());
        return 1;
    }
    // Two entries, so that Down and Up move the selection.
    std::vector<uint8_t> lib(24604, 0);
    lib[0] = 2;
    std::memcpy(&lib[23044], "VEK.KOR", 7);
    std::memcpy(&lib[23057], "VEK.KOR", 7);
    write_file(dir + "/vekfont.lib", lib);

    winsize ws{30, 100, 0, 0};
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("VEK_TERMINAL_GRAPHICS", "text", 1);
        execl((bin + "/vekfont").c_str(), "vekfont", nullptr);
        _exit(127);
    }
    size_t first = drain(master, 1500);
    std::printf("first frame: %zu bytes\n", first);

    const char* keys[2] = {"\x1b[B", "\x1b[A"};
    size_t total = 0, most = 0;
    constexpr int PRESSES = 20;
    for (int i = 0; i < PRESSES; ++i) {
        if (write(master, keys[i % 2], 3) != 3) break;
        size_t n = drain(master, 200);
        total += n;
        most = std::max(most, n);
    }
    std::printf("per key press (Down/Up on the main screen): %.1f bytes on average, %zu at most\n",
                double(total) / PRESSES, most);

    double before = cpu_seconds(pid);
    auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(10)) drain(master, 500);
    double idle = cpu_seconds(pid) - before;
    std::printf("idle at the main screen: %.3f s of CPU in 10 s = %.2f %% of one core\n", idle, idle * 10.0);

    // The same wait done by polling without sleeping.
    pid_t busy = fork();
    if (busy == 0) {
        for (;;) {
            pollfd p{0, POLLIN, 0};
            poll(&p, 0, 0);
        }
    }
    double busy_before = cpu_seconds(busy);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double busy_cpu = cpu_seconds(busy) - busy_before;
    kill(busy, SIGKILL);
    waitpid(busy, nullptr, 0);
    std::printf("a busy-polling wait: %.2f %% of one core\n", busy_cpu * 50.0);

    if (write(master, "\x1bx", 2) == 2) {
        drain(master, 300);
        if (write(master, "y", 1) == 1) drain(master, 300);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::printf("exit status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    std::system(("rm -rf " + dir).c_str());
    return 0;
}
