#include "driver/terminal_session.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Every signal whose default action ends the process (stops are handled apart).
constexpr int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
                                  SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM,
                                  SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS};
constexpr int MAX_SIGNAL = 65;

// Faults the processor raises: returning from the handler runs the instruction again, which
// raises the fault again under the handler that was there before ours.
bool is_fault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP; }

struct Sequence {
    char bytes[512];
    size_t length;
};

struct Session {
    std::atomic<bool> active{false};
    bool have_termios = false;
    termios original{};
    termios raw{};
    bool raw_on = false;
    // Two copies of each sequence, so that a handler always finds a whole one.
    Sequence enter[2]{}, leave[2]{};
    std::atomic<int> current{0};
    struct sigaction previous[MAX_SIGNAL]{};
    bool caught[MAX_SIGNAL]{};
    int wake[2] = {-1, -1};
    std::atomic<bool> resized{false}, continued{false};
};
Session session;

void write_raw(const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(STDOUT_FILENO, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w, n -= size_t(w);
    }
}

void wake_up() {
    if (session.wake[1] >= 0) {
        char c = 1;
        ssize_t ignored = write(session.wake[1], &c, 1);
        (void)ignored;
    }
}

void put_back() {
    if (!session.active.exchange(false)) return;
    const Sequence& s = session.leave[session.current.load()];
    write_raw(s.bytes, s.length);
    if (session.have_termios) tcsetattr(STDIN_FILENO, TCSAFLUSH, &session.original);
}

void take_again() {
    if (session.have_termios && session.raw_on) tcsetattr(STDIN_FILENO, TCSANOW, &session.raw);
    const Sequence& s = session.enter[session.current.load()];
    write_raw(s.bytes, s.length);
    session.active = true;
}

void on_ending_signal(int sig, siginfo_t* info, void*) {
    int saved = errno;
    put_back();
    if (sig > 0 && sig < MAX_SIGNAL && session.caught[sig]) sigaction(sig, &session.previous[sig], nullptr);
    else std::signal(sig, SIG_DFL);
    // Sent by someone: send it again, to be taken as it was before once this handler returns.
    if (!is_fault(sig) || !info || info->si_code <= 0) raise(sig);
    errno = saved;
}

void on_size_change(int) {
    int saved = errno;
    session.resized = true;
    wake_up();
    errno = saved;
}

void on_stop(int) {
    int saved = errno;
    bool was_active = session.active.load();
    put_back();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);  // stops here until SIGCONT
    struct sigaction again {};
    again.sa_handler = on_stop;
    sigemptyset(&again.sa_mask);
    again.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &again, nullptr);
    if (was_active) take_again();
    session.continued = true;
    wake_up();
    errno = saved;
}

void on_continue(int) {
    int saved = errno;
    // Stopped by SIGSTOP, which no handler sees: whoever had the terminal meanwhile may have
    // changed its modes.
    if (session.active.load() && session.have_termios && session.raw_on) tcsetattr(STDIN_FILENO, TCSANOW, &session.raw);
    session.continued = true;
    wake_up();
    errno = saved;
}

void set_sequence(Sequence* pair, int slot, const std::string& text) {
    size_t n = std::min(text.size(), sizeof pair[slot].bytes);
    std::memcpy(pair[slot].bytes, text.data(), n);
    pair[slot].length = n;
}

void catch_signal(int sig, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) return;
    // An ignored signal stays ignored (a hang-up under nohup, a file-size limit the program
    // wants to see as an error). A signal the process handles itself is left to it, except
    // a fault, whose handler (a sanitizer's) is called after ours.
    bool handled = (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL;
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
    if (handled && !is_fault(sig)) return;
    struct sigaction sa {};
    sa.sa_sigaction = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
    if (sigaction(sig, &sa, nullptr) != 0) return;
    session.previous[sig] = old;
    session.caught[sig] = true;
}

void catch_plain(int sig, void (*handler)(int)) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    if (sigaction(sig, &sa, nullptr) != 0) return;
    session.previous[sig] = old;
    session.caught[sig] = true;
}

}  // namespace

namespace terminal_session {

void begin() {
    if (session.wake[0] < 0 && pipe2(session.wake, O_NONBLOCK | O_CLOEXEC) == 0) {
        // Never on the standard descriptors, which a closed stdin leaves free.
        for (int& fd : session.wake)
            if (fd <= STDERR_FILENO) {
                int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
                close(fd);
                fd = moved;
            }
    }
    session.have_termios = tcgetattr(STDIN_FILENO, &session.original) == 0;
    session.raw_on = false;
    set_sequence(session.enter, 0, "");
    set_sequence(session.leave, 0, "");
    session.current = 0;
    session.resized = session.continued = false;
    for (int sig : ENDING_SIGNALS) catch_signal(sig, on_ending_signal);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && sig < MAX_SIGNAL; ++sig) catch_signal(sig, on_ending_signal);
    catch_plain(SIGWINCH, on_size_change);
    catch_plain(SIGTSTP, on_stop);
    catch_plain(SIGCONT, on_continue);
    session.active = true;
}

void enter_raw() {
    if (!session.have_termios) return;
    termios raw = session.original;
    // Every key goes to the program: Ctrl-C, Ctrl-S and Ctrl-Z are commands here.
    raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    raw.c_lflag &= ~tcflag_t(ECHO | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    session.raw = raw;
    session.raw_on = true;
    // Keys typed while the program was starting stay for it.
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void set_sequences(const std::string& enter, const std::string& leave) {
    int next = 1 - session.current.load();
    set_sequence(session.enter, next, enter);
    set_sequence(session.leave, next, leave);
    session.current = next;
}

void restore() { put_back(); }

void end() {
    put_back();
    for (int sig = 1; sig < MAX_SIGNAL; ++sig)
        if (session.caught[sig]) {
            sigaction(sig, &session.previous[sig], nullptr);
            session.caught[sig] = false;
        }
}

bool active() { return session.active.load(); }

int wake_fd() { return session.wake[0]; }

void drain_wake() {
    char buf[64];
    while (session.wake[0] >= 0 && read(session.wake[0], buf, sizeof buf) > 0) {
    }
}

bool take_resized() { return session.resized.exchange(false); }
bool take_continued() { return session.continued.exchange(false); }

bool write_all(const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(STDOUT_FILENO, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd out{STDOUT_FILENO, POLLOUT, 0};
                if (poll(&out, 1, 1000) > 0) continue;
            }
            return false;
        }
        p += w, n -= size_t(w);
    }
    return true;
}

}  // namespace terminal_session
