// cmake --install into a temporary prefix, then the installed launcher run as a user would:
// headless in an empty directory and in one holding the user's fonts. Nothing but VEKFONT.LIB
// appears there after F2, the user's files stay as they were, and the system files are the
// prefix's own.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <set>
#include <string>
#include <sys/stat.h>

#include "support/host_entries.h"
#include "support/machine.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = new TempDir;
        std::string command = std::string("'") + VEK_CMAKE_COMMAND + "' --install '" + VEK_BUILD_DIR + "' --prefix '" +
                              prefix_->path() + "' > '" + prefix_->path() + "/.install.log' 2>&1";
        installed_ = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(installed_) << "cmake --install failed (see " << prefix_->path() << "/.install.log)"; }

    static std::string launcher() { return prefix_->path() + "/bin/vekfont"; }
    static ProgramResult launch(const std::string& dir, const std::vector<std::string>& args,
                                const std::vector<std::string>& env) {
        RunOptions o;
        o.executable = launcher();
        return run_program("", args, dir, env, o);
    }

    static TempDir* prefix_;
    static bool installed_;
};

TempDir* Installed::prefix_ = nullptr;
bool Installed::installed_ = false;

TEST_F(Installed, LaysOutTheProgramItsToolsFontsAndDrivers) {
    std::string p = prefix_->path();
    for (const char* f : {"bin/vekfont", "bin/divovevo", "bin/fontgen", "libexec/vekfont/vekfont", "share/vekfont/fonts/VEK.KOR",
                          "share/vekfont/fonts/VEK.ENG", "share/vekfont/fonts/VEK.LIN", "share/vekfont/fonts/VEK.GRF",
                          "share/vekfont/fonts/GULIM.KOR", "share/vekfont/drivers/window/VEKVIDEO.DRV",
                          "share/vekfont/drivers/terminal/VEKVIDEO.DRV", "share/vekfont/drivers/headless/VEKVIDEO.DRV",
                          "share/doc/vekfont/LICENSE"})
        EXPECT_TRUE(fs::exists(p + "/" + f)) << f;
}

TEST_F(Installed, HelpSaysWhatIsWhereAndStartsNothing) {
    TempDir dir;
    ProgramResult r = launch(dir.path(), {"--help"}, {});
    EXPECT_EQ(r.status, 0);
    for (const char* text : {"usage: vekfont", "drive C:", "VEKFONT.LIB", "does not save", "window", "terminal", "headless",
                             "VEK_KEYS", "VEK_DRIVES"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
    EXPECT_EQ(r.out.find("VEK Doza"), std::string::npos);
    EXPECT_TRUE(entries(dir.path()).empty());
    r = launch(dir.path(), {"--frobnicate"}, {});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown option"), std::string::npos);
}

TEST_F(Installed, AnEmptyDirectoryGetsOnlyTheLibrary) {
    TempDir dir;
    ProgramResult r = launch(dir.path(), {"--backend", "headless"}, {"VEK_KEYS=F2 Alt-X y"});
    EXPECT_EQ(r.status, 10) << r.out << r.err;
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"VEKFONT.LIB"});
    // The directory may also be given; without a display or a terminal the launcher says it
    // runs headless.
    TempDir other;
    fs::remove(dir.file("VEKFONT.LIB"));
    r = launch(other.path(), {dir.path()}, {"VEK_KEYS=F2 Alt-X y", "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(r.status, 10) << r.out << r.err;
    EXPECT_NE(r.err.find("headless"), std::string::npos) << r.err;
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"VEKFONT.LIB"});
    EXPECT_TRUE(entries(other.path()).empty());
}

TEST_F(Installed, TheUsersFontsStayAndTheFontAddedIsTheirs) {
    TempDir dir;
    fs::copy_file(prefix_->path() + "/share/vekfont/fonts/GULIM.KOR", dir.file("mine.kor"));
    fs::copy_file(prefix_->path() + "/share/vekfont/fonts/TERMBOLD.ENG", dir.file("Vek.Eng"));
    std::vector<uint8_t> mine = dir.read("mine.kor"), eng = dir.read("Vek.Eng");
    std::set<std::string> before = entries(dir.path());
    ProgramResult r = launch(dir.path(), {"--backend", "headless"}, {"VEK_KEYS=Ins Enter Enter g k s Enter F2 Alt-X y"});
    EXPECT_EQ(r.status, 10) << r.out << r.err;
    before.insert("VEKFONT.LIB");
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_EQ(dir.read("mine.kor"), mine);
    EXPECT_EQ(dir.read("Vek.Eng"), eng);
    std::vector<uint8_t> lib = dir.read("VEKFONT.LIB");
    ASSERT_EQ(lib.size(), 24604u);
    EXPECT_EQ(lib[0], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(&lib[23044]), "MINE.KOR");
}

// Another geometry gets a driver of its own outside the directory, gone after the run.
TEST_F(Installed, OtherGeometryLeavesNoDriverBehind) {
    TempDir dir, tmp;
    ProgramResult r = launch(dir.path(), {"--backend", "headless", "--rows", "30"},
                             {"VEK_KEYS=F2 Alt-X y", "TMPDIR=" + tmp.path()});
    EXPECT_EQ(r.status, 10) << r.out << r.err;
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"VEKFONT.LIB"});
    EXPECT_TRUE(entries(tmp.path()).empty());
}

// A driver of the directory's own wins over the launcher's, which says so; one that is not
// ours then ends the start like a missing driver.
TEST_F(Installed, TheDirectorysOwnDriverWinsAndIsNamed) {
    TempDir dir;
    dir.write("vekvideo.drv", std::vector<uint8_t>(98, 0));
    ProgramResult r = launch(dir.path(), {"--backend", "headless"}, {"VEK_KEYS=Alt-X y"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("own vekvideo.drv"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Error in Loading 'VEKVIDEO.DRV'."), std::string::npos) << r.out;
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"vekvideo.drv"});
}

// The system files come from the prefix: without its VEK.LIN the start stops at that file.
TEST_F(Installed, TheSystemFilesAreThePrefixs) {
    TempDir dir;
    std::string lin = prefix_->path() + "/share/vekfont/fonts/VEK.LIN";
    fs::rename(lin, lin + ".away");
    ProgramResult r = launch(dir.path(), {"--backend", "headless"}, {"VEK_KEYS=Alt-X y"});
    fs::rename(lin + ".away", lin);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Error In Reading 'VEK.LIN'."), std::string::npos) << r.out;
    EXPECT_TRUE(entries(dir.path()).empty());
}

}  // namespace

namespace {

// DIR is the directory of that name below the one the command is given in: not one that
// CDPATH finds, not the previous directory for '-', not an option for '-x'.
TEST_F(Installed, TheDirectoryIsTheOneNamedWhereTheCommandIsGiven) {
    TempDir here, elsewhere;
    for (const char* d : {"fonts", "-", "-x"}) fs::create_directory(here.file(d));
    fs::create_directory(elsewhere.file("fonts"));
    struct Case {
        std::vector<std::string> args;
        const char* dir;
    } cases[] = {
        {{"fonts"}, "fonts"},
        {{"--", "-"}, "-"},
        {{"--", "-x"}, "-x"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--backend", "headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProgramResult r = launch(here.path(), args,
                                 {"VEK_KEYS=F2 Alt-X y", "CDPATH=" + elsewhere.path(), "OLDPWD=" + elsewhere.file("fonts")});
        EXPECT_EQ(r.status, 10) << c.dir << ": " << r.out << r.err;
        EXPECT_EQ(entries(here.file(c.dir)), std::set<std::string>{"VEKFONT.LIB"}) << c.dir;
        fs::remove(here.file(std::string(c.dir) + "/VEKFONT.LIB"));
    }
    EXPECT_TRUE(entries(elsewhere.file("fonts")).empty());
}

// A key script file named relative to where the command is given is read from there; the
// directory it is kept in is not the manager's.
TEST_F(Installed, AKeyScriptFileIsFoundWhereTheCommandIsGiven) {
    TempDir here;
    fs::create_directory(here.file("fonts"));
    here.write("keys.txt", {'F', '2', ' ', 'A', 'l', 't', '-', 'X', ' ', 'y', '\n'});
    ProgramResult r = launch(here.path(), {"--backend", "headless", "fonts"}, {"VEK_KEYS=keys.txt"});
    EXPECT_EQ(r.status, 10) << r.out << r.err;
    EXPECT_EQ(entries(here.file("fonts")), std::set<std::string>{"VEKFONT.LIB"});
}

// A DIR that is missing, a file or a link to nothing is refused in words that tell them apart,
// with the status of a bad argument, and nothing starts or is made.
TEST_F(Installed, ADirThatIsNoDirectoryIsRefusedInWords) {
    TempDir here;
    here.write("GULIM.KOR", {1, 2, 3});
    fs::create_symlink(here.file("gone"), here.file("dangling"));
    struct Case {
        const char* dir;
        std::string says;
    } cases[] = {
        {"missing", "vekfont: 'missing' does not exist (DIR is the directory of your fonts)\n"},
        {"GULIM.KOR", "vekfont: 'GULIM.KOR' is not a directory\n"},
        {"dangling", "vekfont: 'dangling' is not a directory\n"},
    };
    for (const Case& c : cases) {
        ProgramResult r = launch(here.path(), {"--backend", "headless", c.dir}, {"VEK_KEYS=F2 Alt-X y"});
        EXPECT_EQ(r.status, 2) << c.dir << r.out << r.err;
        EXPECT_EQ(r.err, c.says) << c.dir;
        EXPECT_EQ(entries(here.path()), (std::set<std::string>{"GULIM.KOR", "dangling"})) << c.dir;
    }
}

// A directory that cannot be entered is refused by the launcher in its own words, with the
// status of a bad argument, and nothing starts.
TEST_F(Installed, ADirectoryThatCannotBeEnteredIsRefusedInWords) {
    TempDir here;
    chmod(prefix_->path().c_str(), 0755);
    chmod(here.path().c_str(), 0711);
    fs::create_directory(here.file("locked"));
    chmod(here.file("locked").c_str(), 0);
    RunOptions o;
    o.executable = launcher();
    o.user_id = 65534;
    ProgramResult r = run_program("", {"--backend", "headless", "locked"}, here.path(), {"VEK_KEYS=F2 Alt-X y"}, o);
    chmod(here.file("locked").c_str(), 0755);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_EQ(r.err, "vekfont: cannot enter the directory 'locked' (permission denied)\n");
    EXPECT_EQ(r.out.find("VEK Doza"), std::string::npos);
}

}  // namespace

namespace {

// Reads what the terminal shows until text appears or the deadline passes.
bool terminal_shows(int master, const std::string& text, std::string* seen, std::chrono::steady_clock::time_point deadline) {
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return false;
        seen->append(buffer, size_t(n));
        if (seen->find(text) != std::string::npos) return true;
    }
    return false;
}

// With another geometry the manager runs as the launcher's child: a hang-up, interrupt or
// termination sent to the launcher alone (as kill or timeout send it) goes on to the manager,
// which ends, and the driver's directory goes with it.
TEST_F(Installed, ASignalToTheLauncherReachesTheManager) {
    TempDir dir, tmp;
    std::string exe = launcher(), tmpdir = tmp.path(), cwd = dir.path();
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(127);
        setenv("TMPDIR", tmpdir.c_str(), 1);
        setenv("TERM", "xterm", 1);
        execl(exe.c_str(), exe.c_str(), "--backend", "terminal", "--rows", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string seen;
    bool started = terminal_shows(master, "\xea\xb4\x80\xeb\xa6\xac\xea\xb8\xb0", &seen, deadline);  // 관리기, in the title
    EXPECT_TRUE(started) << seen.size() << " bytes shown";
    EXPECT_FALSE(entries(tmp.path()).empty());
    kill(pid, SIGTERM);
    int status = 0;
    bool ended = false;
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        terminal_shows(master, "\x01", &seen, std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(master);
    EXPECT_TRUE(ended) << "the launcher did not end after SIGTERM";
    EXPECT_TRUE(entries(tmp.path()).empty());
}

}  // namespace

namespace {

// In a directory that may be entered but not listed, the directory's own driver is still the
// one the manager uses, and the launcher still names it.
TEST_F(Installed, TheOwnDriverOfAnUnlistedDirectoryIsNamed) {
    TempDir here;
    chmod(prefix_->path().c_str(), 0755);
    chmod(here.path().c_str(), 0711);
    fs::create_directory(here.file("fonts"));
    std::ofstream(here.file("fonts/VEKVIDEO.DRV")) << "not a driver";
    if (geteuid() == 0) {
        chown(here.file("fonts").c_str(), 65534, 65534);
        chown(here.file("fonts/VEKVIDEO.DRV").c_str(), 65534, 65534);
    }
    chmod(here.file("fonts").c_str(), 0333);
    RunOptions o;
    o.executable = launcher();
    o.user_id = 65534;
    ProgramResult r = run_program("", {"--backend", "headless", "fonts"}, here.path(), {"VEK_KEYS=Alt-X y"}, o);
    chmod(here.file("fonts").c_str(), 0755);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("own VEKVIDEO.DRV"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Error in Loading 'VEKVIDEO.DRV'."), std::string::npos) << r.out;
}

}  // namespace
