// The real manager in a real terminal: tmux runs it with a terminal driver, send-keys types,
// capture-pane reads the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cwchar>
#include <iconv.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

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
    // tmux leaves its socket behind when its server is killed: it goes too, so that runs do
    // not pile them up in tmux's own directory.
    ~Tmux() {
        shell(tmux("kill-server") + " 2>/dev/null");
        const char* base = std::getenv("TMUX_TMPDIR");
        std::string dir = std::string(base && *base ? base : "/tmp") + "/tmux-" + std::to_string(getuid());
        std::remove((dir + "/" + socket_).c_str());
    }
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

// For each row of the pane (tmux capture with escapes), whether the cell at column col is shown
// in reverse video.
std::vector<bool> reverse_at_column(const std::string& pane, int col) {
    std::vector<bool> rows;
    std::istringstream lines(pane);
    std::string line;
    while (std::getline(lines, line)) {
        bool reverse = false, found = false, at_col = false;
        int column = 0;
        for (size_t i = 0; i < line.size() && !found;) {
            if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
                size_t end = line.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
                if (end == std::string::npos) break;
                if (line[end] == 'm') {
                    std::string params = line.substr(i + 2, end - i - 2);
                    std::istringstream p(params);
                    std::string n;
                    if (params.empty()) reverse = false;
                    while (std::getline(p, n, ';')) {
                        if (n == "7") reverse = true;
                        if (n == "0" || n == "27" || n.empty()) reverse = false;
                    }
                }
                i = end + 1;
                continue;
            }
            auto b = static_cast<unsigned char>(line[i]);
            size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
            int width = 1;
            if (len == 3) {
                unsigned c = (b & 0x0Fu) << 12 | (unsigned(uint8_t(line[i + 1])) & 0x3F) << 6 |
                             (unsigned(uint8_t(line[i + 2])) & 0x3F);
                if ((c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x3131 && c <= 0x318E)) width = 2;
            }
            if (col >= column && col < column + width) at_col = reverse, found = true;
            column += width;
            i += len;
        }
        // Past the end of the captured text the cell keeps the last attribute.
        rows.push_back(found ? at_col : reverse);
    }
    return rows;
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
                          "/vekfont; echo $? > " + dir.path() + "/status; sleep 10";
    ASSERT_EQ(std::system((t.tmux("new-session -d -s vek -x 100 -y 30 '" + command + "'")).c_str()), 0);
    shell(t.tmux("set-option -t vek remain-on-exit on"));

    ASSERT_TRUE(t.wait_for("벡 자형 목록 관리기 1.2")) << t.capture();
    std::string screen = t.capture();
    EXPECT_NE(screen.find("사용글쇠"), std::string::npos) << screen;
    EXPECT_NE(screen.find("AltX  : 작업 마침"), std::string::npos) << screen;
    std::string bottom_of_key_box = "┖";
    for (int i = 0; i < 23; ++i) bottom_of_key_box += "─";
    bottom_of_key_box += "┚";
    // The list frames with their counts, and the key box whose two-cell pieces join up.
    EXPECT_NE(screen.find("┌────────── 2──┐ ┌────────── 0──┐"), std::string::npos) << screen;
    EXPECT_NE(screen.find("┎───사용글쇠───"), std::string::npos) << screen;
    EXPECT_NE(screen.find(bottom_of_key_box), std::string::npos) << screen;
    EXPECT_NE(screen.find("세벌식"), std::string::npos) << screen;

    // Down moves the highlight from the first entry to the second: exactly the rows 2 and 3 of
    // the Korean list change their look.
    std::vector<bool> before = reverse_at_column(t.capture(true), 36);
    t.keys("Down");
    std::vector<bool> after = before;
    for (int i = 0; i < 100 && after == before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        after = reverse_at_column(t.capture(true), 36);
    }
    std::vector<int> changed;
    for (size_t row = 0; row < std::min(before.size(), after.size()); ++row)
        if (before[row] != after[row]) changed.push_back(int(row));
    EXPECT_EQ(changed, (std::vector<int>{2, 3}));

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

// A hang-up (the terminal closed under it) still gives the terminal back.
TEST(TerminalBackend, HangUpRestoresTheTerminal) {
    TempDir dir;
    std::string home = VEK_HOME_DIR;
    ASSERT_EQ(std::system(("cp " + home + "/*.* " + dir.path() + "/").c_str()), 0) << "no fonts in " << home;
    ASSERT_EQ(run_program("divovevo", {"--backend", "terminal"}, dir.path()).status, 0);
    Tmux t("vekhup" + std::to_string(getpid()));
    // An inner shell hands its process over to the manager, so that its pid is the manager's;
    // the outer one keeps the pane open afterwards.
    std::ofstream(dir.file("start.sh")) << "cd " << dir.path() << " && echo $$ > pid && VEK_TERMINAL_GRAPHICS=text exec "
                                        << VEK_BIN_DIR << "/vekfont\n";
    std::string command = "sh " + dir.file("start.sh") + "; sleep 10";
    ASSERT_EQ(std::system((t.tmux("new-session -d -s vek -x 100 -y 30 '" + command + "'")).c_str()), 0);
    ASSERT_TRUE(t.wait_for("벡 자형 목록 관리기 1.2")) << t.capture();
    EXPECT_EQ(shell(t.tmux("display -p -t vek '#{alternate_on}'")), "1\n");
    std::string pid;
    std::ifstream(dir.file("pid")) >> pid;
    ASSERT_FALSE(pid.empty());
    shell("kill -HUP " + pid);
    std::string alternate;
    for (int i = 0; i < 100; ++i) {
        alternate = shell(t.tmux("display -p -t vek '#{alternate_on}'"));
        if (alternate == "0\n") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(alternate, "0\n");
    EXPECT_EQ(shell(t.tmux("display -p -t vek '#{cursor_flag}'")), "1\n");
}

namespace {

// A captured line cut into the terminal's cells, as tmux lays them out (glibc's widths): a wide
// character in its first cell and "" in the second.
std::vector<std::string> cells_of(const std::string& line, int columns) {
    static bool locale = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    (void)locale;
    std::vector<std::string> cells;
    for (size_t i = 0; i < line.size();) {
        auto b = static_cast<unsigned char>(line[i]);
        size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
        std::string ch = line.substr(i, len);
        wchar_t wc = 0;
        std::mbtowc(&wc, ch.data(), ch.size());
        int w = wcwidth(wc);
        cells.push_back(ch);
        if (w == 2) cells.push_back("");
        i += len;
    }
    cells.resize(size_t(columns), " ");
    return cells;
}

std::vector<std::vector<std::string>> screen_cells(const std::string& pane, int columns) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(pane);
    std::string line;
    while (std::getline(lines, line)) rows.push_back(cells_of(line, columns));
    return rows;
}

// glibc's EUC-KR converter: the character at a row and column of KS X 1001, "" where none is.
std::string ks_x_1001(int row, int col) {
    iconv_t cd = iconv_open("UTF-8", "EUC-KR");
    char in[2] = {char(0xA0 + row), char(0xA0 + col)}, out[8];
    char* src = in;
    char* dst = out;
    size_t src_left = 2, dst_left = sizeof out;
    bool ok = iconv(cd, &src, &src_left, &dst, &dst_left) != size_t(-1);
    iconv_close(cd);
    return ok ? std::string(out, size_t(dst - out)) : "";
}

std::string utf8(uint32_t cp) {
    std::string s;
    s += char(0xE0 | cp >> 12), s += char(0x80 | ((cp >> 6) & 0x3F)), s += char(0x80 | (cp & 0x3F));
    return s;
}

// The character the symbol picker puts in cell (i, j) of a page: page 0 the symbol font's box
// drawing (U+2500 on), pages 1-6 the symbol rows of KS X 1001, the empty cells full-width
// spaces; "" where it draws nothing.
std::string picker_symbol(int page, int i, int j) {
    if (page == 0) return i < 8 ? utf8(0x2500u + uint32_t(16 * i + j)) : "";
    if ((i == 0 && j == 0) || (i == 5 && j == 15) || (i == 6 && j == 0) || (i == 11 && j == 15)) return utf8(0x3000);
    int t = 16 * i + j + 0x30;
    if (t > 0x90) t += 0x10;
    else if (t >= 0x7F) t += 0x12;
    if (t <= 0x7E) return ks_x_1001(2 * page - 1, t - 0x30);
    if (t <= 0xA0) return ks_x_1001(2 * page - 1, t - 0x91 + 79);
    return ks_x_1001(2 * page, t - 0xA0);
}

}  // namespace

// Every cell of all seven pages of the symbol picker reads back in a real terminal as the
// character drawn there, and the window's frame stays in its columns.
TEST(TerminalBackend, EverySymbolPickerPageReadsBackAsItsCharacters) {
    TempDir dir;
    std::string home = VEK_HOME_DIR;
    ASSERT_EQ(std::system(("cp " + home + "/*.* " + dir.path() + "/").c_str()), 0) << "no fonts in " << home;
    ASSERT_EQ(run_program("divovevo", {"--backend", "terminal"}, dir.path()).status, 0);
    Tmux t("vekpick" + std::to_string(getpid()));
    std::string command = "cd " + dir.path() + " && VEK_TERMINAL_GRAPHICS=text " + VEK_BIN_DIR + "/vekfont; sleep 10";
    ASSERT_EQ(std::system((t.tmux("new-session -d -s vek -x 100 -y 30 '" + command + "'")).c_str()), 0);
    ASSERT_TRUE(t.wait_for("벡 자형 목록 관리기 1.2")) << t.capture();
    // Ins, Enter (the file name), Enter (the font): the display-name editor; F4: the picker.
    t.keys("Insert");
    ASSERT_TRUE(t.wait_for("사용하실 자형의 이름을 써주세요.")) << t.capture();
    t.keys("Enter");
    ASSERT_TRUE(t.wait_for("[RETURN]")) << t.capture();
    t.keys("Enter");
    ASSERT_TRUE(t.wait_for("새로운 자형 명을 적어주십쇼.")) << t.capture();
    t.keys("F4");
    ASSERT_TRUE(t.wait_for("그림/괘선")) << t.capture();
    const char* titles[7] = {"그림/괘선", "도형/마크", "영문/한글", "로마/괘선", "기호/라틴", "라틴/일본", "일/러시아"};
    for (int page = 0; page < 7; ++page) {
        // What differs from the page as it must read; empty when it reads right.
        auto mismatches = [&](const std::vector<std::vector<std::string>>& cells) {
            std::vector<std::string> wrong;
            if (cells.size() < 18) return std::vector<std::string>{"too few rows"};
            for (int i = 0; i < 12; ++i)
                for (int j = 0; j < 16; ++j) {
                    std::string want = picker_symbol(page, i, j);
                    const std::string& got = cells[size_t(4 + i)][size_t(44 + 2 * j)];
                    const std::string& second = cells[size_t(4 + i)][size_t(45 + 2 * j)];
                    std::string where = std::string(titles[page]) + " (" + std::to_string(i) + ", " + std::to_string(j) + "): ";
                    if (want.empty()) {
                        if (got + second != "  ") wrong.push_back(where + "'" + got + second + "' where nothing is drawn");
                        continue;
                    }
                    if (got != want) wrong.push_back(where + got + " instead of " + want);
                    wchar_t wc = 0;
                    std::mbtowc(&wc, want.data(), want.size());
                    if (wcwidth(wc) == 2) continue;  // the second cell is the character's own
                    // One column in the terminal: the second holds a space, or a line piece that
                    // carries on a box-drawing stroke.
                    bool box = want >= "\xE2\x94\x80" && want <= "\xE2\x95\xBF";
                    if (second != " " && !(box && (second == "─" || second == "━" || second == "═")))
                        wrong.push_back(where + "followed by " + second);
                }
            // The window's frame, left and right, on every row of the grid.
            for (int row = 4; row <= 15; ++row)
                if (cells[size_t(row)][32] != "│" || cells[size_t(row)][77] != "│")
                    wrong.push_back("frame out of place on row " + std::to_string(row));
            std::string title;
            for (int x = 34; x <= 42; ++x) title += cells[size_t(4 + page)][size_t(x)];
            if (title.substr(0, std::string(titles[page]).size()) != titles[page]) wrong.push_back("title " + title);
            return wrong;
        };
        std::vector<std::string> wrong;
        for (int k = 0; k < 200; ++k) {
            wrong = mismatches(screen_cells(t.capture(), 100));
            if (wrong.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        for (const std::string& w : wrong) ADD_FAILURE() << w;
        t.keys("PgDn");
    }
    t.keys("Escape");
    ASSERT_TRUE(t.wait_for("새로운 자형 명을 적어주십쇼.")) << t.capture();
    for (int k = 0; k < 100 && t.capture().find("그림/괘선") != std::string::npos; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    t.keys("Escape");
    for (int k = 0; k < 100 && t.capture().find("새로운 자형 명을") != std::string::npos; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    t.keys("M-x");
    ASSERT_TRUE(t.wait_for("작업을 마치시겠습니까?")) << t.capture();
    t.keys("y");
}

// The main screen and every dialog read back in a real terminal as the texts the manager drew,
// with no cell left unknown (shown as ·).
TEST(TerminalBackend, EveryDialogReadsBackAsDrawn) {
    TempDir dir;
    std::string home = VEK_HOME_DIR;
    ASSERT_EQ(std::system(("cp " + home + "/*.* " + dir.path() + "/").c_str()), 0) << "no fonts in " << home;
    ASSERT_EQ(run_program("divovevo", {"--backend", "terminal"}, dir.path()).status, 0);
    Tmux t("vekdlg" + std::to_string(getpid()));
    std::string command = "cd " + dir.path() + " && VEK_TERMINAL_GRAPHICS=text " + VEK_BIN_DIR + "/vekfont; sleep 10";
    ASSERT_EQ(std::system((t.tmux("new-session -d -s vek -x 100 -y 30 '" + command + "'")).c_str()), 0);
    struct Step {
        const char* keys;      // tmux key names
        const char* shows;     // a text of the dialog, exactly
    } steps[] = {
        {"", "본보기 : 아름다운 한글"},
        {"M-x", " 작업을 마치시겠습니까? "},
        {"n", "AltX  : 작업 마침"},
        {"F10", "아무 글쇠나 눌러 주세요."},
        {"Enter", "세벌식"},
        {"Insert", "사용하실 자형의 이름을 써주세요."},
        {"Enter", "[RETURN] 선택       [DEL/CtrlY] 화일 지움      [ESC] 취소"},
        {"Delete", " 화일을 지울까요? "},
        {"n", "[RETURN] 선택"},
        {"Enter", " 새로운 자형 명을 적어주십쇼. "},
        {"r k s", " 새로운 자형 명을 적어주십쇼. "},
        {"F4", "사용글쇠  [Space] [+] [BackSp] [Return] [PaUp] [PaDn]"},
        {"Escape", " 새로운 자형 명을 적어주십쇼. "},
        {"Escape", "화일명 :"},
    };
    for (const Step& s : steps) {
        if (*s.keys) t.keys(s.keys);
        ASSERT_TRUE(t.wait_for(s.shows)) << "after " << s.keys << ":\n" << t.capture();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        std::string screen = t.capture();
        EXPECT_EQ(screen.find("\xC2\xB7"), std::string::npos) << "a cell read as unknown after " << s.keys << ":\n" << screen;
    }
    t.keys("M-x");
    ASSERT_TRUE(t.wait_for("작업을 마치시겠습니까?")) << t.capture();
    t.keys("y");
}
