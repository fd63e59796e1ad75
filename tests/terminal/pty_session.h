// The real manager in a pseudo-terminal of the test's own: the test types, changes the size,
// sends signals, and reads what the program wrote into a VtScreen.
#pragma once

#include <functional>
#include <string>
#include <termios.h>
#include <vector>

#include "terminal/vt_screen.h"

struct PtyOptions {
    int columns = 100, rows = 30;
    int pixel_width = 0, pixel_height = 0;
    std::vector<std::string> env;  // NAME=VALUE, added
    // Keys come through a pipe instead of the terminal (the program's stdin), so that the test
    // can end its input.
    bool keys_through_pipe = false;
    // What stdin is instead: "closed", "directory" (stdin is /), "null" (/dev/null).
    std::string stdin_kind;
    // Answer the program's device-attributes query as a plain VT220 would.
    bool answer_queries = false;
    int ambiguous_columns = 1;
    // How the answering terminal takes UTF-8: it reads it (every terminal of today), it shows
    // each byte as a Latin-1 character of its own until ESC % G switches it to UTF-8 (xterm
    // started in the C locale), or it shows the bytes whatever it is told.
    enum class Utf8 { read, after_switch, never };
    Utf8 utf8 = Utf8::read;
    // The answers come only once the first frame is whole on the screen (its last row drawn),
    // as over a slow link.
    bool answer_late = false;
    // Run the program in a process group of its own under a session leader, as a shell with job
    // control does, so that a stop signal stops it (in an orphaned group it would not).
    bool job_control = false;
    // A limit on the program's open files (RLIMIT_NOFILE); 0 leaves the test's own.
    int open_files = 0;
};

class PtySession {
public:
    PtySession(const std::string& directory, const PtyOptions& options);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    void type(const std::string& bytes);
    void close_keys();  // ends the input (the pipe's writing end, or nothing for a terminal)
    // Reads what comes for up to timeout_ms, until done() holds; false on timeout.
    bool wait_for(const std::function<bool()>& done, int timeout_ms);
    bool wait_for_text(const std::string& text, int timeout_ms);
    // Reads whatever arrives within ms.
    void pump(int ms);
    // Sets the terminal's size as a window system does (the program gets SIGWINCH).
    void resize(int columns, int rows);
    void signal(int sig);

    const std::string& output() const { return output_; }
    VtScreen& screen() { return screen_; }
    int pid() const { return program_pid_; }
    // The raw wait status, or -1 when the program has not ended within timeout_ms.
    int wait_exit(int timeout_ms);
    // The terminal's settings as the program left them.
    termios settings() const;

private:
    void answer(const std::string& bytes);

    int master_ = -1, slave_ = -1, keys_ = -1, pid_ = -1, status_ = -1;
    int program_pid_ = -1;  // the program itself (pid_ is its session leader under job control)
    bool answer_queries_ = false;
    int ambiguous_ = 1;
    PtyOptions::Utf8 utf8_ = PtyOptions::Utf8::read;
    bool reads_utf8_ = true;  // its state now
    bool answer_late_ = false;
    std::string output_, unanswered_;
    VtScreen screen_;
};

// A directory with the built fonts, a terminal driver, and a library of the given Korean
// entries (file names; all pictures blank), as the tests start the manager in.
void prepare_terminal_home(const std::string& directory, const std::vector<std::string>& korean_entries = {});
