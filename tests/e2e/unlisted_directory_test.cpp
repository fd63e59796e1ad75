// A directory its user may enter and write but not list (mode 0333). Its files are there all
// the same: the manager must find the library and a font of the user's own in it, and F2 must
// never take a library it cannot list for missing and put an empty one in its place.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/machine.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t LIB_SIZE = 24604;
constexpr int OTHER_USER = 65534;  // nobody: the program runs as another user when the tests run as root

// A library of one Korean entry.
std::vector<uint8_t> library_of(const std::string& font) {
    std::vector<uint8_t> f(LIB_SIZE, 0);
    f[0] = 1;
    std::memcpy(&f[23044], font.c_str(), font.size());
    for (int b = 0; b < 192; ++b) f[4 + size_t(b)] = uint8_t(0x5A ^ b);
    return f;
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A directory inside a temporary one that the program's user owns and may not list while the
// program runs.
class UnlistedDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = outer_.path() + "/fonts";
        fs::create_directory(path_);
        chmod(outer_.path().c_str(), 0711);
    }
    void TearDown() override { chmod(path_.c_str(), 0755); }

    ProgramResult run(const std::string& keys) {
        if (geteuid() == 0) {
            for (const auto& e : fs::directory_iterator(path_)) lchown(e.path().c_str(), OTHER_USER, OTHER_USER);
            chown(path_.c_str(), OTHER_USER, OTHER_USER);
        }
        chmod(path_.c_str(), 0333);
        RunOptions o;
        o.timeout_seconds = 20;
        o.user_id = OTHER_USER;
        ProgramResult r = run_program("vekfont", {}, path_,
                                      {"VEK_KEYS=" + keys, std::string("VEK_SYSTEM_DIRS=") + VEK_HOME_DIR}, o);
        chmod(path_.c_str(), 0755);
        return r;
    }
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(path_)) names.insert(e.path().filename().string());
        return names;
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    TempDir outer_;
    std::string path_;
};

// The library is read, so F2 saves its entry back instead of an empty list over it; in either
// spelling the user's file is the one replaced, and no second library appears beside it.
TEST_F(UnlistedDirectory, TheLibraryIsReadAndSavedBack) {
    for (const char* name : {"VEKFONT.LIB", "vekfont.lib"}) {
        fs::remove_all(path_);
        fs::create_directory(path_);
        fs::copy_file(std::string(VEK_HOME_DIR) + "/GULIM.KOR", file("GULIM.KOR"));
        write_file(file(name), library_of("GULIM.KOR"));
        ProgramResult r = run("F2 Alt-X y");
        EXPECT_EQ(r.status, 10) << name << ": " << r.out << r.err;
        EXPECT_EQ(entries(), (std::set<std::string>{"GULIM.KOR", name})) << name;
        std::vector<uint8_t> lib = read_file(file(name));
        ASSERT_EQ(lib.size(), LIB_SIZE) << name;
        EXPECT_EQ(lib, library_of("GULIM.KOR")) << name;
    }
}

// A library the manager cannot use is kept once as VEKFONT.BAK, and the save that follows is
// reported as done (the directory cannot be opened to be flushed, which is no failure).
TEST_F(UnlistedDirectory, AnUnusableLibraryIsKeptOnce) {
    std::vector<uint8_t> odd = library_of("GULIM.KOR");
    odd.push_back(0);
    write_file(file("VEKFONT.LIB"), odd);
    // F2 keeps and saves (its message names the backup), the second F2 only saves.
    ProgramResult r = run("F2 Enter F2 Alt-X y");
    EXPECT_EQ(r.status, 10) << r.out << r.err;
    EXPECT_EQ(entries(), (std::set<std::string>{"VEKFONT.BAK", "VEKFONT.LIB"}));
    EXPECT_EQ(read_file(file("VEKFONT.BAK")), odd);
    EXPECT_EQ(read_file(file("VEKFONT.LIB")).size(), LIB_SIZE);
}

// A vek.kor of the user's own is found without a listing and wins over the built-in one: one
// of a wrong length stops the start with its message.
TEST_F(UnlistedDirectory, TheUsersOwnSystemFileWins) {
    write_file(file("vek.kor"), std::vector<uint8_t>(100, 0));
    ProgramResult r = run("Alt-X y");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "VEK Doza Rivuruder Version 1.2\n\nError In Reading 'VEK.KOR'.\n");
}

}  // namespace
