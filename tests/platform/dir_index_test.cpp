// The name index of a directory is read once and used again while the directory is unchanged;
// a change made by anyone is seen on the next look.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/dir_index.h"
#include "platform/dos_directory.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "support/machine.h"

namespace {

class DirIndex : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        for (int i = 0; i < 50; ++i) dir.write("F" + std::to_string(i) + ".TXT", {1});
        dir.write("vek.kor", {2});
    }
    void TearDown() override { reset_machine(); }

    // Sets the directory's modification time a minute back and waits until its status-change
    // time (which that very call moves to now) is old enough for the index to be kept.
    void age() {
        timespec times[2];
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= 60;
        times[1] = times[0];
        ASSERT_EQ(utimensat(AT_FDCWD, dir.path().c_str(), times, 0), 0);
        sleep(3);
    }
    static bool opens(const char* name) {
        DosHandle h = dos_open_read(name);
        if (h == DOS_NO_HANDLE) return false;
        dos_close(h);
        return true;
    }
    TempDir dir;
};

TEST_F(DirIndex, AnUnchangedDirectoryIsReadOnce) {
    age();
    ASSERT_TRUE(opens("VEK.KOR"));
    unsigned long scans = dir_index_scans();
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(opens("vek.kor"));
    ASSERT_TRUE(opens("F7.TXT"));
    EXPECT_EQ(dir_index_scans(), scans);
}

TEST_F(DirIndex, ChangesByOthersAreSeen) {
    age();
    ASSERT_TRUE(opens("VEK.KOR"));
    // A new file, a file gone, and a file that got a spelling which now wins the DOS name.
    dir.write("NEW.KOR", {3});
    EXPECT_TRUE(opens("NEW.KOR"));
    std::remove(dir.file("F1.TXT").c_str());
    EXPECT_FALSE(opens("F1.TXT"));
    DosFindData found;
    EXPECT_EQ(dos_find_first("F1.TXT", 0, &found), 0);
    dir.write("VEK.KOR", {4});
    DosHandle h = dos_open_read("vek.kor");
    uint8_t b = 0;
    dos_read(h, &b, 1);
    dos_close(h);
    EXPECT_EQ(b, 4);
}

// A directory changed moments ago may change again within the same tick of a coarse file-system
// clock without its times moving: its index is not kept, every look reads it again.
TEST_F(DirIndex, AJustChangedDirectoryIsReadEveryTime) {
    dir.write("LATE.KOR", {5});
    unsigned long scans = dir_index_scans();
    EXPECT_TRUE(opens("LATE.KOR"));
    EXPECT_TRUE(opens("VEK.KOR"));
    EXPECT_EQ(dir_index_scans(), scans + 2);
}

}  // namespace
