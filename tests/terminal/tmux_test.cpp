// The real manager in a real terminal: tmux runs it with a terminal driver, send-keys types,
// capture-pane reads the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/machine.h"
#include "support/run_program.h"

namespace {

std::string shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

class Tmux {
public:
    explicit Tmux(const std::string& socket) : socket_(socket) {}
    ~Tmux() { shell(tmux("kill-server") + " 2>/dev/null"); }
    std::string tmux(const std::string& args) const { return "tmux -L " + socket_ + " " + args; }
    std::string capture(bool escapes = false) const {
        return shell(tmux(std::string("capture-pane -p") + (escapes ? " -e" : "") + " -t vek"));
    }
    void keys(const std::string& k) const { shell(tmux("send-keys -t vek " + k)); }
    // Waits up to 10 s for the pane to show text.
    bool wait_for(const std::string& text, bool escapes = false) const {
        for (int i = 0; i < 200; ++i) {
            if (capture(escapes).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    std::string socket_;
};

// The row (0-based) of the pane whose reverse-video run starts in the Korean list column.
int highlighted_row(const std::string& pane_with_escapes) {
    std::istringstream lines(pane_with_escapes);
    std::string line;
    for (int row = 0; std::getline(lines, line); ++row) {
        // The selection bar spans columns 32-43; in the text it begins after the frame's edge.
        size_t frame = line.find("│");
        if (frame == std::string::npos) continue;
        if (line.find("\x1b[7m", frame) != std::string::npos && row >= 2) return row;
    }
    return -1;
}

}  // namespace

TEST(TerminalBackend, RunsInTmuxMovesAndLeavesRestoringTheTerminal) {
    ASSERT_EQ(std::system("command -v tmux >/dev/null"), 0) << "tmux is not installed (scripts/install-deps.sh installs it)";
    TempDir dir;
    std::string home = VEK_HOME_DIR;
    ASSERT_EQ(std::system(("cp " + home + "/*.* " + dir.path() + "/").c_str()), 0) << "no fonts in " << home;
    ASSERT_EQ(run_program("divovevo", {"--backend", "terminal"}, dir.path()).status, 0);
    // A library of two Korean entries, so that Down has somewhere to go.
    std::vector<uint8_t> lib(24604, 0);
    lib[0] = 2;
    std::string names[2] = {"VEK.KOR", "VEK.KOR"};
    for (int i = 0; i < 2; ++i)
        for (size_t k = 0; k < names[i].size(); ++k) lib[23044 + 13 * size_t(i) + k] = uint8_t(names[i][k]);
    dir.write("vekfont.lib", lib);

    Tmux t("vektest" + std::to_string(getpid()));
    std::string command = "cd " + dir.path() + " && VEK_TERMINAL_GRAPHICS=text " + VEK_BIN_DIR +
                          "/vekfont; echo $? > " + dir.path() + "/status";
    ASSERT_EQ(std::system((t.tmux("new-session -d -s vek -x 100 -y 30 '" + command + "'")).c_str()), 0);
    shell(t.tmux("set-option -t vek remain-on-exit on"));

    ASSERT_TRUE(t.wait_for("벡 자형 목록 관리기 1.2")) << t.capture();
    std::string screen = t.capture();
    EXPECT_NE(screen.find("사용글쇠"), std::string::npos) << screen;
    EXPECT_NE(screen.find("AltX  : 작업 마침"), std::string::npos) << screen;
    EXPECT_NE(screen.find("┌"), std::string::npos) << screen;  // the list frames
    EXPECT_NE(screen.find("세벌식"), std::string::npos) << screen;

    ASSERT_TRUE(t.wait_for("\x1b[7m", true));
    int before = highlighted_row(t.capture(true));
    t.keys("Down");
    for (int i = 0; i < 100 && highlighted_row(t.capture(true)) == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(highlighted_row(t.capture(true)), before + 1);

    t.keys("M-x");
    ASSERT_TRUE(t.wait_for("작업을 마치시겠습니까?")) << t.capture();
    t.keys("y");
    std::string status;
    for (int i = 0; i < 100 && status.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream(dir.file("status")) >> status;
    }
    EXPECT_EQ(status, "10");
    EXPECT_EQ(shell(t.tmux("display -p -t vek '#{alternate_on}'")), "0\n");
    EXPECT_EQ(shell(t.tmux("display -p -t vek '#{cursor_flag}'")), "1\n");
    EXPECT_NE(t.capture().find("VEK Doza Rivuruder Version 1.2"), std::string::npos);
}
