/*
 * Runs vekfont on a pseudo-terminal and plays the terminal on the other end. The constructor forks
 * the program and keeps the master side; wait_for() is the one loop that reads it, and each chunk
 * goes to the raw output, then the screen model, then answer(), which writes replies back. Output
 * is therefore read and queries answered only while a caller is inside wait_for() or a method
 * built on it, such as pump() or wait_exit(). prepare_terminal_home() fills the directory the
 * program needs before a session starts.
 */
#include "terminal/pty_session.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/machine.h"
#include "support/run_program.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

PtySession::PtySession(const std::string& directory, const PtyOptions& o)
    : answer_queries_(o.answer_queries),
      ambiguous_(o.ambiguous_columns),
      utf8_(o.utf8),
      reads_utf8_(o.utf8 == PtyOptions::Utf8::read),
      answer_late_(o.answer_late),
      screen_(o.columns, o.rows, o.ambiguous_columns) {
    winsize ws{uint16_t(o.rows), uint16_t(o.columns), uint16_t(o.pixel_width), uint16_t(o.pixel_height)};
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty failed");
    int pipe_fds[2] = {-1, -1};
    if (o.keys_through_pipe && pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    int pid_pipe[2] = {-1, -1};
    if (o.job_control && pipe(pid_pipe) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        // Signals as a shell gives a program in the foreground: none ignored or blocked (a test
        // run in the background of a script would otherwise pass SIGINT and SIGQUIT on ignored).
        for (int sig = 1; sig < NSIG; ++sig) std::signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // A new session has no controlling terminal, which is what lets the next call make the
        // slave side its own.
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        if (o.job_control) {
            // The session leader: the program in a group of its own in the foreground; the
            // leader waits for it and ends as it ended.
            pid_t program = fork();
            if (program > 0) {
                // Both sides of the fork set the group, so it exists before tcsetpgrp() and before
                // the exec, whichever process runs first.
                setpgid(program, program);
                // A background process calling tcsetpgrp() is stopped by SIGTTOU unless it ignores
                // it. Set after the fork, so the program keeps the default action.
                std::signal(SIGTTOU, SIG_IGN);
                tcsetpgrp(slave_, program);
                ssize_t ignored = write(pid_pipe[1], &program, sizeof program);
                (void)ignored;
                int status = 0;
                while (waitpid(program, &status, 0) == program && !WIFEXITED(status) && !WIFSIGNALED(status)) {
                }
                // A death by signal becomes an exit code as in a shell: SIGKILL (9) gives 137, so
                // wait_exit() then sees a normal exit.
                _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            }
            setpgid(0, 0);
        }
        dup2(slave_, 0);
        dup2(slave_, 1);
        dup2(slave_, 2);
        // Only the keys come from the pipe; output stays on the terminal. A stdin_kind below
        // replaces either source.
        if (o.keys_through_pipe) dup2(pipe_fds[0], 0);
        if (o.stdin_kind == "closed") close(0);
        if (o.stdin_kind == "directory") dup2(open("/", O_RDONLY), 0);
        if (o.stdin_kind == "null") dup2(open("/dev/null", O_RDONLY), 0);
        // Otherwise the program would itself hold the write end of its key pipe and see no end of
        // file after close_keys().
        for (int fd = 3; fd < 256; ++fd) close(fd);
        // The limit is one above the highest descriptor number: with 10, descriptors 0 to 9 are
        // usable, the standard streams included.
        if (o.open_files > 0) {
            rlimit limit{rlim_t(o.open_files), rlim_t(o.open_files)};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
        }
        if (chdir(directory.c_str()) != 0) _exit(126);
        for (const std::string& e : o.env) putenv(strdup(e.c_str()));
        std::string program = std::string(VEK_BIN_DIR) + "/vekfont";
        execl(program.c_str(), "vekfont", nullptr);
        // Reached only if the exec failed; 126 above means the setup failed. _exit() skips the
        // exit handlers and stdio buffers copied from the test process.
        _exit(127);
    }
    if (o.keys_through_pipe) {
        close(pipe_fds[0]);
        keys_ = pipe_fds[1];
    }
    program_pid_ = pid_;
    if (o.job_control) {
        // With this copy closed, a child that ends without writing gives end of file here, and
        // program_pid_ stays the leader's.
        close(pid_pipe[1]);
        pid_t program = -1;
        if (read(pid_pipe[0], &program, sizeof program) == ssize_t(sizeof program)) program_pid_ = program;
        close(pid_pipe[0]);
    }
}

PtySession::~PtySession() {
    // Once wait_exit() has reaped the child, its id may belong to another process, so nothing is
    // killed then. The program needs its own kill: the leader cannot pass SIGKILL on.
    if (status_ == -1 && pid_ > 0) {
        if (program_pid_ != pid_) kill(program_pid_, SIGKILL);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (keys_ >= 0) close(keys_);
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
}

void PtySession::type(const std::string& bytes) {
    int fd = keys_ >= 0 ? keys_ : master_;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // Gives up silently on an error; the caller is not told that bytes were left over.
        if (n <= 0) return;
        done += size_t(n);
    }
}

void PtySession::close_keys() {
    if (keys_ >= 0) close(keys_);
    keys_ = -1;
}

// Answers the device-attributes query the way a terminal without graphics does, and a cursor
// position query after "CSI row ; 1 H" and some characters with the column those characters
// left it at: ─ as wide as the configured width, any other character one column; in Latin-1
// every printable byte one column and C1 controls none. ESC % G and ESC % @ switch UTF-8 on
// and off as the configured terminal takes them.
void PtySession::answer(const std::string& bytes) {
    if (!answer_queries_) return;
    // A query may be split between two reads, so the bytes are kept until it is complete.
    unanswered_ += bytes;
    if (answer_late_) {
        // Queries pile up untrimmed until this text has been output, then are all answered in one
        // go.
        if (output_.find("abcdefghijklm") == std::string::npos) return;
        answer_late_ = false;
    }
    auto reply = [&](const std::string& r) {
        ssize_t ignored = write(master_, r.data(), r.size());
        (void)ignored;
    };
    for (;;) {
        size_t probe = unanswered_.find("\x1b[6n");
        size_t da = unanswered_.find("\x1b[c");
        size_t on = unanswered_.find("\x1b%G"), off = unanswered_.find("\x1b%@");
        // Earliest first, because a UTF-8 switch changes how a later probe is counted. npos is the
        // largest value, so min() passes over what was not found.
        size_t next = std::min({probe, da, on, off});
        if (next == std::string::npos) break;
        if (next == on || next == off) {
            if (utf8_ == PtyOptions::Utf8::after_switch) reads_utf8_ = next == on;
            unanswered_.erase(0, next + 3);
        } else if (next == probe) {
            // The reply when no cursor move precedes the probe: as if one ─ had been drawn from
            // column 1.
            int row = 2, column = 1 + ambiguous_;
            size_t h = unanswered_.rfind(";1H", probe);
            size_t csi = h == std::string::npos ? h : unanswered_.rfind("\x1b[", h);
            if (csi != std::string::npos) {
                row = std::atoi(unanswered_.c_str() + csi + 2);
                column = 1;
                std::string shown = unanswered_.substr(h + 3, probe - h - 3);
                // With ambiguous_ 2, "CSI 5;1H" and two ─ give column 1 + 2 + 2 = 5. Read as
                // Latin-1, each ─ is E2 94 80, of which only E2 counts, so the column is 3.
                for (size_t i = 0; i < shown.size(); ++i) {
                    uint8_t b = uint8_t(shown[i]);
                    if (!reads_utf8_) {
                        column += (b >= 0x20 && b < 0x7F) || b >= 0xA0;
                    } else if ((b & 0xC0) != 0x80) {
                        column += shown.compare(i, 3, "\xE2\x94\x80") == 0 ? ambiguous_ : 1;
                    }
                }
            }
            reply("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "R");
            unanswered_.erase(0, probe + 4);
        } else {
            reply("\x1b[?62;22c");
            unanswered_.erase(0, da + 3);
        }
    }
    if (unanswered_.size() > 32) unanswered_.erase(0, unanswered_.size() - 32);
}

void PtySession::pump(int ms) {
    wait_for([] { return false; }, ms);
}

bool PtySession::wait_for(const std::function<bool()>& done, int timeout_ms) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Tested before the clock, so even a timeout of 0 checks the condition once.
        if (done()) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{master_, POLLIN, 0};
        // Waits at most 50 ms at a time, so a condition that does not depend on output is still
        // rechecked.
        if (poll(&p, 1, int(std::min<long>(left, 50))) > 0) {
            char buf[65536];
            ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0) {
                std::string bytes(buf, size_t(n));
                // Must come before answer(), which searches output_ when answers are held back.
                output_ += bytes;
                screen_.feed(bytes);
                answer(bytes);
            } else {
                // poll() can keep reporting a descriptor that read() gets nothing from; the pause
                // keeps this from spinning.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
}

bool PtySession::wait_for_text(const std::string& text, int timeout_ms) {
    return wait_for([&] { return screen_.text().find(text) != std::string::npos; }, timeout_ms);
}

void PtySession::resize(int columns, int rows) {
    winsize ws{uint16_t(rows), uint16_t(columns), 0, 0};
    // The kernel sends SIGWINCH to the foreground group when the size changes. The pixel size
    // becomes 0.
    ioctl(master_, TIOCSWINSZ, &ws);
    screen_.resize(columns, rows);
}

void PtySession::signal(int sig) { kill(program_pid_, sig); }

// Returns the raw waitpid() status, not the exit code: exit code 3 comes back as 768. It is kept,
// so a later call does not wait again; -1 means still running.
int PtySession::wait_exit(int timeout_ms) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (status_ == -1) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            break;
        }
        if (Clock::now() > end) return -1;
        // Reading goes on while waiting, since a program blocked on a full terminal buffer would
        // never exit.
        pump(10);
    }
    // Collects output still in the terminal after the exit.
    pump(50);
    return status_;
}

termios PtySession::settings() const {
    termios t{};
    // Asked through the session's own slave descriptor, so the settings can be read after the
    // program has ended too.
    tcgetattr(slave_, &t);
    return t;
}

void prepare_terminal_home(const std::string& directory, const std::vector<std::string>& korean_entries) {
    std::string home = VEK_HOME_DIR;
    if (std::system(("cp " + home + "/*.* " + directory + "/").c_str()) != 0)
        throw std::runtime_error("no fonts in " + home);
    if (run_program("divovevo", {"--backend", "terminal"}, directory).status != 0)
        throw std::runtime_error("divovevo failed");
    std::vector<uint8_t> lib(24604, 0);
    lib[0] = uint8_t(korean_entries.size());
    // Entry i starts at 23044 + 13 * i, so the third is at 23070. Names are cut at 12 bytes,
    // leaving the 13th zero; 120 entries fill the buffer exactly, and callers must not pass more.
    for (size_t i = 0; i < korean_entries.size(); ++i)
        for (size_t k = 0; k < korean_entries[i].size() && k < 12; ++k)
            lib[23044 + 13 * i + k] = uint8_t(korean_entries[i][k]);
    FILE* f = std::fopen((directory + "/vekfont.lib").c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write the library");
    std::fwrite(lib.data(), 1, lib.size(), f);
    std::fclose(f);
}
