// The real vekfont pointed at a user's directory: the system files come from the built-in
// layer without anything being written there, the user's own files are never replaced, and
// hostile entries (FIFOs, links, a file named like the temporary file), file-size limits,
// foreign drivers and libraries the program cannot use end in clear behaviour, never in a hang
// or a lost file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "support/machine.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string BANNER = "VEK Doza Rivuruder Version 1.2\n\n";
const std::string DRIVER_FAILURE =
    "\nError in Loading 'VEKVIDEO.DRV'.\nPlease, run 'DIVOVEVO' for Making Video Driver.\n";
const std::string SYSTEM_DIRS = std::string("VEK_SYSTEM_DIRS=") + VEK_HOME_DIR;
constexpr size_t LIB_SIZE = 24604;

// Every name in the directory, hidden ones included.
std::set<std::string> entries(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    return names;
}

std::vector<uint8_t> home_file(const std::string& name) {
    std::ifstream in(std::string(VEK_HOME_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void copy_home_file(const TempDir& dir, const std::string& name, const std::string& to = "") {
    fs::copy_file(std::string(VEK_HOME_DIR) + "/" + name, dir.file(to.empty() ? name : to));
}

// A library with the given Korean entries (file names) and pictures of a pattern.
std::vector<uint8_t> library(const std::vector<std::string>& korean) {
    std::vector<uint8_t> f(LIB_SIZE, 0);
    f[0] = uint8_t(korean.size());
    for (size_t i = 0; i < korean.size(); ++i) {
        std::memcpy(&f[23044 + 13 * i], korean[i].c_str(), korean[i].size());
        for (int b = 0; b < 192; ++b) f[4 + 192 * i + size_t(b)] = uint8_t(0x11 * (i + 1) + b);
    }
    return f;
}

ProgramResult run_in(const TempDir& dir, const std::string& keys, const std::vector<std::string>& more = {},
                     const RunOptions& options = {}) {
    std::vector<std::string> env{"VEK_KEYS=" + keys, SYSTEM_DIRS};
    env.insert(env.end(), more.begin(), more.end());
    return run_program("vekfont", {}, dir.path(), env, options);
}

RunOptions within(int seconds) {
    RunOptions o;
    o.timeout_seconds = seconds;
    return o;
}

RunOptions size_limit(long bytes) {
    RunOptions o;
    o.file_size_limit = bytes;
    return o;
}

bool is_regular(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_link(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

// In an empty directory the manager starts on the built-in system files and F2 leaves exactly
// one new file: the library, in upper case as DOS creates it.
TEST(UsersDirectory, EmptyDirectoryGainsOnlyTheLibrary) {
    TempDir dir;
    ProgramResult r = run_in(dir, "F2 Alt-X y");
    EXPECT_EQ(r.status, 10) << r.out << r.err;
    EXPECT_EQ(entries(dir), std::set<std::string>{"VEKFONT.LIB"});
    EXPECT_EQ(dir.read("VEKFONT.LIB").size(), LIB_SIZE);
}

// A collection copied in stays byte for byte as it was, its own VEK.KOR included (which is the
// font the manager then uses, not the built-in one).
TEST(UsersDirectory, TheUsersFilesAreNeverReplaced) {
    TempDir dir;
    copy_home_file(dir, "GULIM.KOR", "VEK.KOR");
    copy_home_file(dir, "BATANG.KOR", "batang.kor");
    dir.write("notes.txt", {'h', 'i'});
    std::set<std::string> before = entries(dir);
    std::vector<uint8_t> vek = dir.read("VEK.KOR"), batang = dir.read("batang.kor");
    ProgramResult r = run_in(dir, "Ins Enter Enter \"ab\" Enter F2 Alt-X y");
    EXPECT_EQ(r.status, 10) << r.out << r.err;
    before.insert("VEKFONT.LIB");
    EXPECT_EQ(entries(dir), before);
    EXPECT_EQ(dir.read("VEK.KOR"), vek);
    EXPECT_EQ(dir.read("batang.kor"), batang);
    std::vector<uint8_t> lib = dir.read("VEKFONT.LIB");
    ASSERT_EQ(lib.size(), LIB_SIZE);
    EXPECT_EQ(lib[0], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(&lib[23044]), "BATANG.KOR");

    // The user's VEK.KOR is read, not the built-in one: one of a wrong length stops the start.
    dir.write("VEK.KOR", std::vector<uint8_t>(100, 0));
    r = run_in(dir, "Alt-X y");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, BANNER + "Error In Reading 'VEK.KOR'.\n");
}

// A driver file that is not ours (a header-only file, a zeroed entry table, a DOS driver of the
// old package) ends the start like a missing driver, at once.
TEST(UsersDirectory, ForeignDriverEndsLikeAMissingOne) {
    std::vector<uint8_t> ours = home_file("vekvideo.drv");
    ASSERT_GT(ours.size(), 98u);
    std::vector<std::vector<uint8_t>> drivers;
    drivers.emplace_back(ours.begin(), ours.begin() + 98);
    drivers.emplace_back(ours.begin(), ours.begin() + 99);
    std::vector<uint8_t> zeroed = ours;
    std::fill(zeroed.begin() + 0x16, zeroed.begin() + 0x38, 0);
    drivers.push_back(zeroed);
    std::vector<uint8_t> foreign(3000, 0x90);  // code of another system
    foreign[2] = 79, foreign[3] = 0, foreign[4] = 24, foreign[5] = 0;
    drivers.push_back(foreign);
    for (size_t i = 0; i < drivers.size(); ++i) {
        TempDir dir;
        dir.write("VEKVIDEO.DRV", drivers[i]);
        ProgramResult r = run_in(dir, "Alt-X y", {}, within(10));
        EXPECT_EQ(r.status, 0) << "driver " << i;
        EXPECT_EQ(r.out, BANNER + DRIVER_FAILURE) << "driver " << i;
    }
}

// A FIFO where the program opens a file: at start-up (a font, the library), as the temporary
// file of F2, and as a font of the list on Enter and F10. Nothing blocks; the FIFO stays.
TEST(UsersDirectory, FifosNeverHoldTheProgram) {
    struct Case {
        const char* fifo;
        const char* keys;
        int status;
        const char* out;
    } cases[] = {
        {"VEK.KOR", "Alt-X y", 0, "Error In Reading 'VEK.KOR'.\n"},
        {"vekfont.lib", "F2 Enter Alt-X y", 10, nullptr},
        {"VEKFONT.$$$", "F2 Alt-X y", 10, nullptr},
        // Enter and F10 each say that the font is not there; any key takes the message away.
        {"X.KOR", "Enter Enter F10 Enter Alt-X y", 10, nullptr},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("vekfont.lib.seed", library({"X.KOR"}));
        if (std::string(c.fifo) != "vekfont.lib") fs::rename(dir.file("vekfont.lib.seed"), dir.file("VEKFONT.LIB"));
        else fs::remove(dir.file("vekfont.lib.seed"));
        ASSERT_EQ(mkfifo(dir.file(c.fifo).c_str(), 0644), 0);
        ProgramResult r = run_in(dir, c.keys, {}, within(15));
        EXPECT_EQ(r.status, c.status) << c.fifo << ": " << r.err;
        if (c.out) {
            EXPECT_EQ(r.out, BANNER + c.out) << c.fifo;
        }
        struct stat st;
        EXPECT_TRUE(lstat(dir.file(c.fifo).c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << c.fifo;
    }
}

// What lies under the temporary file's name is not ours: a link is not written through, a
// user's file is neither truncated, renamed into the library nor deleted on a failed save.
TEST(UsersDirectory, TheTemporaryFileNeverTakesAUsersName) {
    TempDir dir;
    copy_home_file(dir, "VEK.KOR");
    std::vector<uint8_t> font = dir.read("VEK.KOR");
    ASSERT_EQ(symlink("VEK.KOR", dir.file("VEKFONT.$$$").c_str()), 0);
    ProgramResult r = run_in(dir, "F2 Alt-X y");
    EXPECT_EQ(r.status, 10) << r.err;
    EXPECT_EQ(dir.read("VEK.KOR"), font);
    EXPECT_TRUE(is_link(dir.file("VEKFONT.$$$")));
    EXPECT_TRUE(is_regular(dir.file("VEKFONT.LIB")));
    r = run_in(dir, "Alt-X y");
    EXPECT_EQ(r.status, 10) << r.out;

    TempDir other;
    other.write("VEKFONT.$$$", {'m', 'i', 'n', 'e'});
    chmod(other.file("VEKFONT.$$$").c_str(), 0444);
    r = run_in(other, "F2 Alt-X y");
    EXPECT_EQ(r.status, 10);
    EXPECT_EQ(other.read("VEKFONT.$$$"), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_EQ(other.read("VEKFONT.LIB").size(), LIB_SIZE);
    // A failed save (the file-size limit) removes only its own temporary file.
    fs::remove(other.file("VEKFONT.LIB"));
    r = run_in(other, "F2 Enter Alt-X y", {}, size_limit(1000));
    EXPECT_EQ(r.status, 10);
    EXPECT_EQ(other.read("VEKFONT.$$$"), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_EQ(entries(other), (std::set<std::string>{"VEKFONT.$$$"}));
}

// Under a file-size limit the write fails ("File too large") instead of the kernel ending the
// program; the old library stays and no partial file is left.
TEST(UsersDirectory, FileSizeLimitIsReportedNotFatal) {
    TempDir dir;
    std::vector<uint8_t> old = library({"VEK.KOR"});
    dir.write("VEKFONT.LIB", old);
    ProgramResult r = run_in(dir, "Del y F2 Enter Alt-X y", {}, size_limit(1000));
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 10) << r.err;
    EXPECT_EQ(dir.read("VEKFONT.LIB"), old);
    EXPECT_EQ(entries(dir), std::set<std::string>{"VEKFONT.LIB"});
}

// A library the program ignored (one byte too long) or treated as damaged (a count above 60) is
// kept before the first save replaces it, never over an earlier backup; one it read normally
// is replaced as always.
TEST(UsersDirectory, UnusableLibraryIsKeptBeforeItIsReplaced) {
    std::vector<uint8_t> full = library(std::vector<std::string>(60, "VEK.KOR"));
    std::vector<uint8_t> long_one = full;
    long_one.push_back(0);
    std::vector<uint8_t> counted = full;
    counted[0] = 61;
    for (const auto& old : {long_one, counted}) {
        TempDir dir;
        dir.write("VEKFONT.LIB", old);
        dir.write("VEKFONT.BAK", {'o', 'l', 'd'});
        ProgramResult r = run_in(dir, "F2 Enter F2 Alt-X y");
        EXPECT_EQ(r.status, 10) << r.err;
        EXPECT_EQ(dir.read("VEKFONT.B01"), old);
        EXPECT_EQ(dir.read("VEKFONT.BAK"), (std::vector<uint8_t>{'o', 'l', 'd'}));
        EXPECT_EQ(dir.read("VEKFONT.LIB"), std::vector<uint8_t>(LIB_SIZE, 0));
        // The second F2 of the run replaced the program's own library: no further backup.
        EXPECT_EQ(entries(dir), (std::set<std::string>{"VEKFONT.BAK", "VEKFONT.B01", "VEKFONT.LIB"}));
    }
    TempDir dir;
    dir.write("VEKFONT.LIB", full);
    ProgramResult r = run_in(dir, "Del y F2 Alt-X y");
    EXPECT_EQ(r.status, 10);
    EXPECT_EQ(entries(dir), std::set<std::string>{"VEKFONT.LIB"});
    EXPECT_EQ(dir.read("VEKFONT.LIB")[0], 59);
}

// A name left in a slot past the count is not an entry: the free row shows and loads nothing,
// F10 there gives the error, and the save writes the slot as zeros.
TEST(UsersDirectory, SlotsPastTheCountAreEmpty) {
    TempDir dir;
    copy_home_file(dir, "GULIM.KOR");
    std::vector<uint8_t> lib = library({"VEK.KOR", "GULIM.KOR"});
    lib[0] = 1;
    dir.write("VEKFONT.LIB", lib);
    ProgramResult r = run_in(dir, "End Enter F10 Enter F2 Alt-X y");
    EXPECT_EQ(r.status, 10) << r.err;
    std::vector<uint8_t> saved = dir.read("VEKFONT.LIB");
    ASSERT_EQ(saved.size(), LIB_SIZE);
    EXPECT_EQ(saved[0], 1);
    EXPECT_TRUE(std::all_of(saved.begin() + 23044 + 13, saved.begin() + 23044 + 26, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(saved.begin() + 4 + 192, saved.begin() + 4 + 384, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(saved.begin() + 4, saved.begin() + 4 + 192, lib.begin() + 4));
}

// Links the user placed: a VEK.KOR and a VEKFONT.LIB that point outside the directory are read
// through; F2 writes the library's target, and the link stays a link.
TEST(UsersDirectory, LinksTheUserPlacedAreFollowed) {
    TempDir outside;
    copy_home_file(outside, "GULIM.KOR", "font.kor");
    outside.write("my.lib", library({"VEK.KOR", "VEK.KOR"}));
    chmod(outside.file("my.lib").c_str(), 0600);
    TempDir dir;
    ASSERT_EQ(symlink(outside.file("font.kor").c_str(), dir.file("VEK.KOR").c_str()), 0);
    ASSERT_EQ(symlink(outside.file("my.lib").c_str(), dir.file("VEKFONT.LIB").c_str()), 0);
    ProgramResult r = run_in(dir, "Del y F2 Alt-X y");
    EXPECT_EQ(r.status, 10) << r.out << r.err;
    EXPECT_TRUE(is_link(dir.file("VEKFONT.LIB")));
    std::vector<uint8_t> saved = outside.read("my.lib");
    ASSERT_EQ(saved.size(), LIB_SIZE);
    EXPECT_EQ(saved[0], 1);  // read through the link (two entries), one deleted, written back
    struct stat st;
    ASSERT_EQ(stat(outside.file("my.lib").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(entries(dir), (std::set<std::string>{"VEK.KOR", "VEKFONT.LIB"}));
    EXPECT_EQ(entries(outside), (std::set<std::string>{"font.kor", "my.lib"}));
}

// C: is the start directory: a setting cannot move it elsewhere, and says so.
TEST(UsersDirectory, DrivesSettingCannotRemountC) {
    TempDir elsewhere;
    TempDir dir;
    ProgramResult r = run_in(dir, "F2 Alt-X y", {"VEK_DRIVES=C=" + elsewhere.path()});
    EXPECT_EQ(r.status, 10);
    EXPECT_NE(r.err.find("VEK_DRIVES cannot mount C:"), std::string::npos) << r.err;
    EXPECT_EQ(entries(dir), std::set<std::string>{"VEKFONT.LIB"});
    EXPECT_TRUE(entries(elsewhere).empty());
}

// After the rename the directory itself is flushed, so that a power cut cannot lose the new
// library or both names. Watched with strace: an fsync of the directory follows the rename.
TEST(UsersDirectory, TheDirectoryIsFlushedAfterTheRename) {
    if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "no strace here";
    TempDir dir, trace;
    std::string log = trace.file("calls");
    RunOptions o;
    o.executable = "/usr/bin/env";
    ProgramResult r = run_program("", {"strace", "-f", "-o", log, "-e", "trace=openat,rename,renameat,renameat2,fsync",
                                       std::string(VEK_BIN_DIR) + "/vekfont"},
                                  dir.path(), {"VEK_KEYS=F2 Alt-X y", SYSTEM_DIRS, "ASAN_OPTIONS=detect_leaks=0"}, o);
    if (r.status != 10 && r.err.find("ptrace") != std::string::npos) GTEST_SKIP() << "strace cannot trace here: " << r.err;
    ASSERT_EQ(r.status, 10) << r.err;
    std::ifstream in(log);
    std::string line, directory_fd;
    bool renamed = false, flushed = false;
    const std::string opened = "openat(AT_FDCWD, \"" + dir.path() + "\", ";
    while (std::getline(in, line)) {
        if (line.find("VEKFONT.$$$\", ") != std::string::npos && line.find("VEKFONT.LIB\"") != std::string::npos &&
            line.find("rename") != std::string::npos)
            renamed = true;
        if (renamed && line.find(opened) != std::string::npos && line.find("O_DIRECTORY") != std::string::npos)
            directory_fd = line.substr(line.rfind("= ") + 2);
        if (renamed && !directory_fd.empty() && line.find("fsync(" + directory_fd + ")") != std::string::npos &&
            line.find("= 0") != std::string::npos)
            flushed = true;
    }
    EXPECT_TRUE(renamed);
    EXPECT_TRUE(flushed);
}
