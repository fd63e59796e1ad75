// The built-in layer: the system files come from VEK_SYSTEM_DIRS when C: has none, read-only,
// seen by nothing but opening them by their fixed names; a user's own file always wins.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_directory.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "platform/dos_replace.h"
#include "support/machine.h"

namespace {

class SystemFiles : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        first.write("vek.kor", {1});
        first.write("VEKVIDEO.DRV", {2});
        first.write("OTHER.KOR", {3});
        second.write("VEK.KOR", {4});
        second.write("VEK.ENG", {5});
        mkdir(second.file("VEK.LIN").c_str(), 0755);  // a directory of that name serves nothing
        setenv("VEK_SYSTEM_DIRS", (first.path() + ":" + second.path()).c_str(), 1);
        chdir(dir.path().c_str());
        dos_paths_reset();
    }
    void TearDown() override {
        unsetenv("VEK_SYSTEM_DIRS");
        reset_machine();
    }
    // The one byte the file opened under name holds, or -errno.
    static int first_byte(const char* name) {
        DosHandle h = dos_open_read(name);
        if (h == DOS_NO_HANDLE) return -dos_errno;
        uint8_t b = 0;
        int32_t n = dos_read(h, &b, 1);
        dos_close(h);
        return n == 1 ? b : -1000;
    }
    TempDir first, second, dir;  // dir last: it is the working directory and C:
};

TEST_F(SystemFiles, FixedNamesComeFromTheFirstSystemDirectoryThatHasThem) {
    EXPECT_EQ(first_byte("vek.kor"), 1);
    EXPECT_EQ(first_byte("VEKVIDEO.DRV"), 2);
    EXPECT_EQ(first_byte("vek.eng"), 5);
    EXPECT_EQ(first_byte("C:\\VEK.KOR"), 1);
    EXPECT_EQ(first_byte("vek.lin"), -ENOENT);
    EXPECT_EQ(first_byte("vek.grf"), -ENOENT);
    // Only the fixed names, and only in the root of C:.
    EXPECT_EQ(first_byte("OTHER.KOR"), -ENOENT);
    mkdir(dir.file("SUB").c_str(), 0755);
    EXPECT_EQ(first_byte("SUB\\VEK.KOR"), -ENOENT);
    EXPECT_EQ(first_byte("vekfont.lib"), -ENOENT);
}

TEST_F(SystemFiles, NothingElseSeesThem) {
    EXPECT_FALSE(dos_exists("VEK.KOR"));
    DosFindData found;
    EXPECT_EQ(dos_find_first("*.*", DOS_ATTR_DIRECTORY, &found), 0);
    EXPECT_FALSE(dos_delete("VEK.KOR"));
    uint16_t attributes = 0;
    EXPECT_FALSE(dos_get_attributes("VEK.KOR", &attributes));
    // Writing the name makes a file of the user's on C:; the built-in one is untouched.
    DosHandle h = dos_replace_begin("VEK.KOR");
    ASSERT_NE(h, DOS_NO_HANDLE);
    uint8_t b = 9;
    ASSERT_EQ(dos_write(h, &b, 1), 1);
    ASSERT_TRUE(dos_replace_commit(h));
    EXPECT_EQ(dir.read("VEK.KOR"), std::vector<uint8_t>{9});
    EXPECT_EQ(first.read("vek.kor"), std::vector<uint8_t>{1});
}

TEST_F(SystemFiles, TheUsersOwnFileWins) {
    dir.write("Vek.Kor", {7});
    EXPECT_EQ(first_byte("VEK.KOR"), 7);
    // Even one that cannot be used: it is the user's, and the start-up reports it.
    dir.write("VEK.ENG", {});
    chmod(dir.file("VEK.ENG").c_str(), 0);
    int got = first_byte("VEK.ENG");
    EXPECT_TRUE(got == -EACCES || got == -1000) << got;  // root may read a file of mode 0
}

TEST_F(SystemFiles, WithoutTheSettingNothingIsServed) {
    unsetenv("VEK_SYSTEM_DIRS");
    dos_paths_reset();
    EXPECT_EQ(first_byte("VEK.KOR"), -ENOENT);
}

}  // namespace
