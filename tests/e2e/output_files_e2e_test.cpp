// The files our tools write under names the user gives (divovevo -o, a key script's snap:,
// VEK_SCREEN), end to end: a FIFO or another file that is no regular file is refused at once
// with one line that says why (it used to hold the program in open() for ever), and a write cut
// short by a file-size limit or a full disk leaves the old file as it was and no temporary file,
// and ends with a status that is no success.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/machine.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string SYSTEM_DIRS = std::string("VEK_SYSTEM_DIRS=") + VEK_HOME_DIR;

std::set<std::string> entries(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    return names;
}

// One way of writing a file named NAME, run in dir.
struct Writer {
    const char* what;
    int failure_status;
    ProgramResult (*run)(const TempDir& dir, const std::string& name, const RunOptions& options);
};

ProgramResult divovevo_to(const TempDir& dir, const std::string& name, const RunOptions& options) {
    // --replace: the old file under the name is no driver of ours.
    return run_program("divovevo", {"--backend", "headless", "-o", name, "--replace"}, dir.path(), {}, options);
}

ProgramResult snap_to(const TempDir& dir, const std::string& name, const RunOptions& options) {
    return run_program("vekfont", {}, dir.path(), {"VEK_KEYS=Down snap:" + name + " Alt-X y", SYSTEM_DIRS}, options);
}

ProgramResult screen_to(const TempDir& dir, const std::string& name, const RunOptions& options) {
    return run_program("vekfont", {}, dir.path(), {"VEK_KEYS=Down", "VEK_SCREEN=" + name, SYSTEM_DIRS}, options);
}

const Writer WRITERS[] = {
    {"divovevo -o", 1, divovevo_to},
    {"snap:", 4, snap_to},
    {"VEK_SCREEN", 4, screen_to},
};

RunOptions within(int seconds, long file_size_limit = -1) {
    RunOptions o;
    o.timeout_seconds = seconds;
    o.file_size_limit = file_size_limit;
    return o;
}

// One line on stderr that names the file and the reason.
void expect_one_line(const std::string& err, const std::string& name, const std::string& reason, const char* what) {
    EXPECT_NE(err.find(name + ": not written: " + reason), std::string::npos) << what << ": " << err;
    size_t line = err.find(name + ": not written");
    EXPECT_NE(err.find('\n', line), std::string::npos) << what;
}

}  // namespace

TEST(OutputFiles, FifoOrDirectoryUnderTheNameIsRefusedAtOnce) {
    for (const Writer& w : WRITERS) {
        for (bool fifo : {true, false}) {
            TempDir dir;
            std::string name = fifo ? "out.fifo" : "out.dir";
            if (fifo)
                ASSERT_EQ(mkfifo(dir.file(name).c_str(), 0644), 0);
            else
                ASSERT_EQ(mkdir(dir.file(name).c_str(), 0755), 0);
            std::set<std::string> before = entries(dir);
            ProgramResult r = w.run(dir, name, within(20));
            ASSERT_NE(r.status, -2) << w.what << " " << name << ": it waited for a reader";
            EXPECT_EQ(r.status, w.failure_status) << w.what << " " << name << ": " << r.err;
            expect_one_line(r.err, name, fifo ? "it is a FIFO, not a regular file" : "it is a directory", w.what);
            EXPECT_EQ(entries(dir), before) << w.what << " " << name;
            struct stat st;
            ASSERT_EQ(lstat(dir.file(name).c_str(), &st), 0);
            EXPECT_EQ(fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode), true) << w.what;
        }
    }
}

// A picture is a few kilobytes, a driver a few hundred bytes: a limit below either cuts it.
TEST(OutputFiles, FileSizeLimitKeepsTheOldFileAndLeavesNoTemporary) {
    for (const Writer& w : WRITERS) {
        for (bool existing : {true, false}) {
            TempDir dir;
            const std::vector<uint8_t> old{'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
            if (existing) dir.write("out.bin", old);
            std::set<std::string> before = entries(dir);
            ProgramResult r = w.run(dir, "out.bin", within(20, 100));
            EXPECT_EQ(r.signal, 0) << w.what << ": killed by a signal";
            EXPECT_EQ(r.status, w.failure_status) << w.what << ": " << r.err;
            expect_one_line(r.err, "out.bin", "File too large", w.what);
            EXPECT_EQ(entries(dir), before) << w.what;
            if (existing) {
                EXPECT_EQ(dir.read("out.bin"), old) << w.what;
            }
        }
    }
}

// A real full disk: a tiny tmpfs in a mount namespace of its own, filled up but for the old file.
TEST(OutputFiles, FullDiskKeepsTheOldFileAndLeavesNoTemporary) {
    if (system("unshare --user --map-root-user --mount true 2>/dev/null") != 0)
        GTEST_SKIP() << "no user and mount namespaces here";
    for (const Writer& w : WRITERS) {
        TempDir dir;
        std::string command = w.failure_status == 1 ? std::string(VEK_BIN_DIR) + "/divovevo --backend headless -o out.bin --replace"
                              : w.what == std::string("snap:")
                                  ? "VEK_KEYS='Down snap:out.bin Alt-X y' " + std::string(VEK_BIN_DIR) + "/vekfont"
                                  : "VEK_KEYS=Down VEK_SCREEN=out.bin " + std::string(VEK_BIN_DIR) + "/vekfont";
        // The disk is full but for the old file; what the directory holds afterwards is listed.
        std::string script = "mkdir disk && mount -t tmpfs -o size=16k tmpfs disk && cd disk && printf 'old file' > out.bin"
                             " && (dd if=/dev/zero of=fill bs=1k count=64 2>/dev/null; true) && " +
                             SYSTEM_DIRS + " " + command + "; echo status=$?; ls -A; cat out.bin";
        RunOptions o = within(30);
        o.executable = "/usr/bin/unshare";
        ProgramResult r = run_program("", {"--user", "--map-root-user", "--mount", "sh", "-c", script}, dir.path(), {}, o);
        EXPECT_EQ(r.out.substr(r.out.find("status=")),
                  "status=" + std::to_string(w.failure_status) + "\nfill\nout.bin\nold file")
            << w.what << ": " << r.out << r.err;
        expect_one_line(r.err, "out.bin", "No space left on device", w.what);
    }
}
