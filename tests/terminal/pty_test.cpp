// The real manager in a pseudo-terminal of the test's own: size changes, the redraw key, a
// terminal too small, signals during the start-up queries and later, input that ends or
// cannot be read, bursts of keys, and the fonts of a hostile directory.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/machine.h"
#include "terminal/pty_session.h"

namespace {

const std::string TITLE = "벡 자형 목록 관리기 1.2";
const std::string LIST_TOPS = "┌────────── 2──┐ ┌────────── 0──┐";

// A moment without output: the program has drawn what it had to and waits for a key.
bool output_settles(PtySession& p) {
    size_t seen = p.output().size();
    for (int i = 0; i < 50; ++i) {
        p.pump(100);
        if (p.output().size() == seen) return true;
        seen = p.output().size();
    }
    return false;
}

// The whole first frame has come: its last drawn row, then a moment without output.
bool main_screen_shown(PtySession& p) {
    return p.wait_for_text(LIST_TOPS, 5000) && p.wait_for_text("abcdefghijklm", 5000) && output_settles(p);
}

std::vector<std::string> rows_of(VtScreen& s, int from, int to) {
    std::vector<std::string> r;
    for (int y = from; y <= to; ++y) r.push_back(s.row_text(y));
    return r;
}

// What the program sent last leaves the terminal as it found it: the alternate screen left,
// the cursor shown, the keypad in normal mode.
void expect_restored(const PtySession& p, const std::string& what) {
    const std::string& out = p.output();
    size_t entered = out.rfind("\x1b[?1049h");
    size_t left = out.rfind("\x1b[?1049l");
    EXPECT_NE(left, std::string::npos) << what;
    if (entered != std::string::npos) {
        EXPECT_GT(left, entered) << what;
    }
    EXPECT_NE(out.rfind("\x1b[?25h"), std::string::npos) << what;
    EXPECT_GT(out.rfind("\x1b>"), entered) << what;
    termios t = p.settings();
    EXPECT_TRUE(t.c_lflag & ECHO) << what;
    EXPECT_TRUE(t.c_lflag & ICANON) << what;
    EXPECT_TRUE(t.c_lflag & ISIG) << what;
}

const std::vector<std::string> TEXT = {"VEK_TERMINAL_GRAPHICS=text"};

PtyOptions options(const std::vector<std::string>& env, bool keys_through_pipe = false, const std::string& stdin_kind = "",
                   bool answer_queries = false) {
    PtyOptions o;
    o.env = env;
    o.keys_through_pipe = keys_through_pipe;
    o.stdin_kind = stdin_kind;
    o.answer_queries = answer_queries;
    return o;
}

double cpu_seconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream f(s.substr(close + 2));
    std::string v;
    double ticks = 0;
    for (int i = 0; i < 13 && f >> v; ++i)
        if (i == 11 || i == 12) ticks += std::atof(v.c_str());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

}  // namespace

class TerminalPty : public ::testing::Test {
protected:
    void SetUp() override { prepare_terminal_home(dir.path(), {"VEK.KOR", "VEK.KOR"}); }
    TempDir dir;
};

TEST_F(TerminalPty, ResizeRepaintsAndATerminalTooSmallSaysWhatItNeeds) {
    PtySession p(dir.path(), options(TEXT));
    ASSERT_TRUE(main_screen_shown(p)) << p.screen().text();
    std::vector<std::string> main_screen = rows_of(p.screen(), 0, 24);
    EXPECT_NE(main_screen[0].find(TITLE), std::string::npos);

    p.resize(50, 12);
    ASSERT_TRUE(p.wait_for_text("vekfont needs 80 x 25 (now 50 x 12)", 5000)) << p.screen().text();
    EXPECT_EQ(p.screen().text().find("사용글쇠"), std::string::npos) << "nothing of the screen is drawn into it";
    EXPECT_EQ(p.screen().scrolls(), 0);

    p.resize(79, 25);  // one column short
    ASSERT_TRUE(p.wait_for_text("needs a terminal of 80 x 25 characters; this one is 79 x 25.", 5000)) << p.screen().text();

    p.resize(100, 30);
    ASSERT_TRUE(p.wait_for([&] { return rows_of(p.screen(), 0, 24) == main_screen; }, 5000)) << p.screen().text();

    // A key still works after all this, and the frame stays whole.
    p.type("\x1b[B");
    ASSERT_TRUE(p.wait_for([&] { return p.screen().at(32, 3).reverse; }, 5000)) << p.screen().text();
    EXPECT_EQ(p.screen().scrolls(), 0);
}

// With no descriptors to spare for the pipe its signal handlers wake it through (four open
// files at most: the terminal's three and one for the file being read), a signal shows only as
// an interrupted wait; on the main screen that wait has no timeout, and a resize must still be
// answered at once.
TEST_F(TerminalPty, ResizeIsAnsweredWithoutAWakePipe) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' runtime opens descriptors of its own (a pipe to test memory), which four "
                    "open files leave it none of";
#endif
    PtyOptions o = options(TEXT);
    o.open_files = 4;
    PtySession p(dir.path(), o);
    ASSERT_TRUE(main_screen_shown(p)) << p.screen().text();
    std::vector<std::string> main_screen = rows_of(p.screen(), 0, 24);
    p.resize(50, 12);
    ASSERT_TRUE(p.wait_for_text("vekfont needs 80 x 25 (now 50 x 12)", 5000)) << p.screen().text();
    p.resize(100, 30);
    ASSERT_TRUE(p.wait_for([&] { return rows_of(p.screen(), 0, 24) == main_screen; }, 5000)) << p.screen().text();
}

TEST_F(TerminalPty, CtrlLRedrawsTheWholeScreen) {
    PtySession p(dir.path(), options(TEXT));
    ASSERT_TRUE(main_screen_shown(p)) << p.screen().text();
    std::vector<std::string> main_screen = rows_of(p.screen(), 0, 24);
    size_t before = p.output().size();
    p.type("\x0c");
    ASSERT_TRUE(p.wait_for([&] { return p.output().size() > before + 1000; }, 5000));
    p.pump(200);
    // What was sent after Ctrl-L alone makes the whole screen.
    VtScreen fresh(100, 30);
    fresh.feed(p.output().substr(before));
    EXPECT_EQ(rows_of(fresh, 0, 24), main_screen) << fresh.text();
    // Ctrl-L is not a key of the program: nothing else changed.
    EXPECT_EQ(rows_of(p.screen(), 0, 24), main_screen);
}

// A SIGTERM at any moment of the start-up queries (the terminal never answers them) gives the
// terminal back: modes, alternate screen, cursor, and input settings.
TEST_F(TerminalPty, SigtermDuringTheStartUpQueriesRestoresTheTerminal) {
    for (int delay_ms : {0, 2, 8, 30, 300}) {
        PtySession p(dir.path(), options({}));
        ASSERT_TRUE(p.wait_for([&] { return p.output().find("\x1b[c") != std::string::npos; }, 5000)) << delay_ms;
        if (delay_ms) p.pump(delay_ms);
        p.signal(SIGTERM);
        int status = p.wait_exit(5000);
        ASSERT_NE(status, -1) << "still running " << delay_ms;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status << " after " << delay_ms;
        expect_restored(p, "SIGTERM after " + std::to_string(delay_ms) + " ms");
    }
}

// Every signal that ends the process gives the terminal back first, a file-size limit among
// them.
TEST_F(TerminalPty, SignalsThatEndTheProgramRestoreTheTerminal) {
    for (int sig : {SIGXFSZ, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGUSR1, SIGPIPE, SIGALRM, SIGXCPU, SIGRTMIN + 3}) {
        PtySession p(dir.path(), options(TEXT));
        ASSERT_TRUE(p.wait_for_text(LIST_TOPS, 5000)) << strsignal(sig);
        p.signal(sig);
        int status = p.wait_exit(5000);
        ASSERT_NE(status, -1) << strsignal(sig) << ": still running";
        // A sanitizer build reports a SEGV or BUS itself and exits; otherwise the signal ends it.
        if (sig != SIGSEGV && sig != SIGBUS) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << strsignal(sig);
        }
        expect_restored(p, strsignal(sig));
    }
}

// Input that ends, or cannot be read at all, ends the program as a hang-up does, wherever it
// is, at once and without spinning.
TEST_F(TerminalPty, InputThatEndsOrCannotBeReadEndsTheProgram) {
    struct Case {
        const char* what;
        PtyOptions options;
        std::string keys;  // typed before the input ends
    } cases[] = {
        {"stdin closed", options(TEXT, false, "closed"), ""},
        {"stdin a directory", options(TEXT, false, "directory"), ""},
        {"stdin /dev/null", options(TEXT, false, "null"), ""},
        {"pipe ends at the main screen", options(TEXT, true), ""},
        {"pipe ends in the leave question", options(TEXT, true), "\x1bx"},
        // Ins, Enter: the file selector over the file-name editor, after Alt-X was used up.
        {"pipe ends in the file selector", options(TEXT, true), "\x1bxn\x1b[2~\r"},
    };
    for (Case& c : cases) {
        PtySession p(dir.path(), c.options);
        if (c.options.keys_through_pipe) {
            ASSERT_TRUE(p.wait_for_text(LIST_TOPS, 5000)) << c.what << p.screen().text();
            p.type(c.keys);
            p.pump(300);
            p.close_keys();
        }
        int status = p.wait_exit(3000);
        ASSERT_NE(status, -1) << c.what << ": still running, " << cpu_seconds(p.pid()) << " s of CPU";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << c.what << " " << status;
        EXPECT_NE(p.output().find("the terminal's input has ended"), std::string::npos) << c.what;
        expect_restored(p, c.what);
    }
}

// A burst of keys typed ahead is taken whole: none is lost, and the screen ends as the keys say.
TEST_F(TerminalPty, HundredKeysTypedAheadAreAllTaken) {
    for (int i = 0; i < 130; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.KOR", i);
        std::ofstream(dir.file(name)) << "x";
    }
    PtySession p(dir.path(), options(TEXT));
    ASSERT_TRUE(p.wait_for_text(LIST_TOPS, 5000)) << p.screen().text();
    p.type("\x1b[2~\r");  // Ins, Enter: the file selector over *.KOR
    ASSERT_TRUE(p.wait_for_text("[RETURN]", 5000)) << p.screen().text();
    // The selector's list is a light panel (reverse video); the highlight inverts it back.
    auto highlighted = [&] {
        for (int y = 1; y < 24; ++y) {
            std::string s;
            for (int x = 55; x < 77; ++x)
                if (!p.screen().at(x, y).reverse) s += p.screen().at(x, y).ch;
            if (s.find(".KOR") != std::string::npos) return s;
        }
        return std::string();
    };
    p.type("\x1b[Hf");  // Home, then the letter jump to the first name beginning with F
    ASSERT_TRUE(p.wait_for([&] { return highlighted().find("F000.KOR") != std::string::npos; }, 5000))
        << "highlighted: " << highlighted() << "\n" << p.screen().text();
    std::string downs;
    for (int i = 0; i < 100; ++i) downs += "\x1b[B";
    p.type(downs);
    ASSERT_TRUE(p.wait_for([&] { return highlighted().find("F100.KOR") != std::string::npos; }, 5000))
        << "highlighted: " << highlighted() << "\n" << p.screen().text();
}

// Keys typed while the program is busy come in one read: Ins, Esc (out of the file-name editor
// again) and Alt-X are all three taken, and the program asks whether to leave.
TEST_F(TerminalPty, EscTypedAheadOfAltXIsTakenAsBoth) {
    PtySession p(dir.path(), options(TEXT));
    ASSERT_TRUE(main_screen_shown(p)) << p.screen().text();
    p.type("\x1b[2~\x1b\x1bx");
    ASSERT_TRUE(p.wait_for_text("작업을 마치시겠습니까?", 5000)) << p.screen().text();
    p.type("y");
    int status = p.wait_exit(5000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 10) << status;
}

// mlterm writes the ESC of an Alt key and the key in two writes, which a loaded machine can
// hold apart for a while. Alt-X so written in the symbol picker is still Alt-X: it leaves the
// picker and ends the edit. (Taken as Esc and x, Esc would go back to the edit and x type a jamo
// into it.) The pieces go 40 ms apart; a try in which this test itself was held back so long
// that they came 90 ms apart or more says nothing, and another one is made.
TEST_F(TerminalPty, AnAltKeyWrittenInTwoPiecesIsStillOneKey) {
    using Clock = std::chrono::steady_clock;
    const std::string editor = "새로운 자형 명을 적어주십쇼.", picker = "그림/괘선";
    for (int attempt = 0; attempt < 5; ++attempt) {
        PtySession p(dir.path(), options(TEXT));
        ASSERT_TRUE(main_screen_shown(p)) << p.screen().text();
        // Ins, Enter (the file name), Enter (the font): the display-name editor; F4: the picker.
        p.type("\x1b[2~");
        ASSERT_TRUE(p.wait_for_text("사용하실 자형의 이름을 써주세요.", 5000)) << p.screen().text();
        p.type("\r");
        ASSERT_TRUE(p.wait_for_text("[RETURN]", 5000)) << p.screen().text();
        p.type("\r");
        ASSERT_TRUE(p.wait_for_text(editor, 5000)) << p.screen().text();
        p.type("\x1bOS");
        ASSERT_TRUE(p.wait_for_text(picker, 5000)) << p.screen().text();
        const auto start = Clock::now();
        p.type("\x1b");
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        p.type("x");
        if (Clock::now() - start >= std::chrono::milliseconds(90)) continue;
        EXPECT_TRUE(p.wait_for([&] {
            std::string text = p.screen().text();
            return text.find(editor) == std::string::npos && text.find(picker) == std::string::npos;
        }, 5000)) << p.screen().text();
        return;
    }
    FAIL() << "five tries in which the two pieces came 90 ms apart or more";
}

// The fonts of the directory are read only through the substitute PC's files, and only those
// it would open: a pipe named like a font, a link to an endless device and a link leading out
// of the folder neither hang nor swell the program.
TEST_F(TerminalPty, HostileFilesNamedLikeFontsAreLeftAlone) {
    ASSERT_EQ(mkfifo(dir.file("PIPE.KOR").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.file("ZERO.KOR").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.file("ZERO.ENG").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("PIPE.ENG").c_str(), 0644), 0);
    // A library picture no loaded font explains makes the reader look at the directory.
    std::vector<uint8_t> lib = dir.read("vekfont.lib");
    for (size_t i = 4; i < 4 + 192; ++i) lib[i] = uint8_t(i * 37);
    dir.write("vekfont.lib", lib);
    PtySession p(dir.path(), options(TEXT, false, "", true));
    ASSERT_TRUE(p.wait_for_text(LIST_TOPS, 5000)) << p.screen().text();
    p.pump(1500);  // the reader does the directory's fonts while the program waits
    std::ifstream status("/proc/" + std::to_string(p.pid()) + "/status");
    std::string line;
    long rss_kb = 0;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) rss_kb = std::atol(line.c_str() + 6);
    EXPECT_LT(rss_kb, 200 * 1024) << "peak resident memory";
    p.type("\x1bx");
    ASSERT_TRUE(p.wait_for_text("작업을 마치시겠습니까?", 5000)) << p.screen().text();
    p.type("y");
    int exit_status = p.wait_exit(5000);
    ASSERT_NE(exit_status, -1);
    EXPECT_TRUE(WIFEXITED(exit_status) && WEXITSTATUS(exit_status) == 10) << exit_status;
}

// A stop from outside gives the terminal back while the program is stopped, and continuing
// takes it again and draws the whole screen.
TEST_F(TerminalPty, StopGivesTheTerminalBackAndContinueTakesItAgain) {
    PtyOptions o = options(TEXT);
    o.job_control = true;
    PtySession p(dir.path(), o);
    ASSERT_TRUE(p.wait_for_text(LIST_TOPS, 5000)) << p.screen().text();
    p.signal(SIGTSTP);
    ASSERT_TRUE(p.wait_for([&] { return p.output().rfind("\x1b[?1049l") != std::string::npos; }, 5000));
    p.pump(200);
    termios stopped = p.settings();
    EXPECT_TRUE(stopped.c_lflag & ECHO);
    EXPECT_TRUE(stopped.c_lflag & ICANON);
    size_t before = p.output().size();
    p.signal(SIGCONT);
    ASSERT_TRUE(p.wait_for([&] { return p.output().find("\x1b[?1049h", before) != std::string::npos &&
                                        p.output().find("abcdefghijklm", before) != std::string::npos; },
                           5000))
        << "not taken again and drawn";
    termios running = p.settings();
    EXPECT_FALSE(running.c_lflag & ECHO);
    EXPECT_FALSE(running.c_lflag & ICANON);
    p.type("\x1bx");
    ASSERT_TRUE(p.wait_for_text("작업을 마치시겠습니까?", 5000)) << p.screen().text();
    p.type("y");
    int status = p.wait_exit(5000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 10) << status;
    expect_restored(p, "after the stop");
}

// VEK_TERMINAL_GRAPHICS other than text, sixel or kitty is named in one line, which is still on
// the screen after the program has left (it clears the screen as it leaves and says it again),
// and the terminal is asked as if it were not set (this one answers as a terminal without
// pictures: text).
TEST_F(TerminalPty, AnUnknownGraphicsSettingIsNamedAndTheTerminalAsked) {
    const std::string said = "vekvideo: VEK_TERMINAL_GRAPHICS='sixle' is not text, sixel or kitty; ignored, the "
                             "terminal is asked what it can show";
    struct Case {
        std::string value;
        bool named;
    } cases[] = {{"sixle", true}, {"TEXT", true}, {"", false}, {"text", false}};
    for (const Case& c : cases) {
        PtySession p(dir.path(), options({"VEK_TERMINAL_GRAPHICS=" + c.value}, false, "", true));
        ASSERT_TRUE(main_screen_shown(p)) << c.value << p.screen().text();
        p.type("\x1bx");
        ASSERT_TRUE(p.wait_for_text("작업을 마치시겠습니까?", 5000)) << c.value << p.screen().text();
        p.type("y");
        int exit_status = p.wait_exit(5000);
        ASSERT_NE(exit_status, -1) << c.value;
        EXPECT_TRUE(WIFEXITED(exit_status) && WEXITSTATUS(exit_status) == 10) << c.value << " " << exit_status;
        std::string expected = said;
        if (c.value != "sixle") expected.replace(expected.find("sixle"), 5, c.value);
        // Rows joined as they are, so that the line reads whole where it wraps.
        std::string rows;
        for (const std::string& row : rows_of(p.screen(), 0, 29)) rows += row;
        bool on_screen = rows.find(expected) != std::string::npos;
        EXPECT_EQ(on_screen, c.named) << c.value << "\n" << p.screen().text();
        EXPECT_EQ(p.output().find("VEK_TERMINAL_GRAPHICS") != std::string::npos, c.named) << c.value;
    }
}

// A terminal that shows each byte of UTF-8 as a character of its own (xterm in the C locale)
// is switched to UTF-8 and given back in its own mode on leaving; one that cannot be switched
// shows a line that says what it needs instead of a garbled screen, and still takes the keys.
// A terminal that reads UTF-8 is not told anything about it.
TEST_F(TerminalPty, ATerminalThatDoesNotReadUtf8IsSwitchedOrToldWhy) {
    using Utf8 = PtyOptions::Utf8;
    struct Case {
        const char* what;
        Utf8 utf8;
        bool late;
        bool switched, screen_shown;
    } cases[] = {
        {"reads UTF-8", Utf8::read, false, false, true},
        {"takes ESC % G", Utf8::after_switch, false, true, true},
        {"takes ESC % G, answers after the first frame", Utf8::after_switch, true, true, true},
        {"never reads UTF-8", Utf8::never, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyOptions o = options(TEXT, false, "", true);
        o.utf8 = c.utf8;
        o.answer_late = c.late;
        PtySession p(dir.path(), o);
        if (c.screen_shown) {
            ASSERT_TRUE(main_screen_shown(p)) << p.screen().text();
            EXPECT_NE(p.screen().row_text(0).find(TITLE), std::string::npos) << p.screen().text();
        } else {
            ASSERT_TRUE(p.wait_for_text("vekfont needs a terminal that reads UTF-8: start this one with LANG=C.UTF-8", 5000))
                << p.screen().text();
            p.pump(300);
            EXPECT_EQ(p.screen().text().find("사용글쇠"), std::string::npos) << "nothing of the screen is drawn into it";
        }
        size_t on = p.output().find("\x1b%G");
        EXPECT_EQ(on != std::string::npos, c.switched);
        // What was drawn before the switch showed byte by byte: the screen is drawn whole again.
        if (c.switched && c.screen_shown && on != std::string::npos) {
            EXPECT_TRUE(p.wait_for([&] { return p.output().find("\x1b[2J", on) != std::string::npos; }, 5000))
                << "no whole frame after the switch";
        }
        p.type("\x1bx");
        p.pump(300);
        p.type("y");
        int exit_status = p.wait_exit(5000);
        ASSERT_NE(exit_status, -1);
        EXPECT_TRUE(WIFEXITED(exit_status) && WEXITSTATUS(exit_status) == 10) << exit_status;
        expect_restored(p, c.what);
        // Switched back after the alternate screen is left, so the shell gets its terminal as it was.
        size_t off = p.output().rfind("\x1b%@");
        EXPECT_EQ(off != std::string::npos, c.switched);
        if (c.switched && off != std::string::npos) {
            EXPECT_GT(off, p.output().rfind("\x1b[?1049l"));
        }
    }
}

