/*
 * Drives the file calls of the substitute PC against real files in a temporary directory. A test
 * puts host files there through TempDir, opens or creates them by DOS name, and works on the
 * returned handle until it is closed. A failed call shows in its return value, and dos_errno is
 * compared right after it, before another call can change it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "support/machine.h"

class DosFiles : public ::testing::Test {
protected:
    // The dir member is built before SetUp and destroyed after TearDown, so both resets run while
    // the directory exists.
    void SetUp() override { reset_machine(); }
    void TearDown() override { reset_machine(); }
    TempDir dir;
};

TEST_F(DosFiles, NamesAreFoundCaseInsensitivelyAndCreatedUpperCase) {
    dir.write("vek.kor", {1, 2, 3});
    DosHandle h = dos_open_read("VEK.KOR");
    ASSERT_NE(h, DOS_NO_HANDLE);
    EXPECT_EQ(dos_file_length(h), 3);
    uint8_t buf[8];
    // Asking for 8 bytes gives the 3 there are; the next read, at the end of the file, gives 0
    // rather than -1.
    EXPECT_EQ(dos_read(h, buf, 8), 3);
    EXPECT_EQ(dos_read(h, buf, 8), 0);
    EXPECT_TRUE(dos_close(h));
    h = dos_create("vekfont.lib", DOS_ATTR_ARCHIVE);
    ASSERT_NE(h, DOS_NO_HANDLE);
    EXPECT_EQ(dos_write(h, "abc", 3), 3);
    EXPECT_TRUE(dos_close(h));
    EXPECT_EQ(dir.read("VEKFONT.LIB"), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(dos_open_handle_count(), 0);
}

TEST_F(DosFiles, MissingFilesAndBadHandlesSetTheRuntimeError) {
    EXPECT_EQ(dos_open_read("nothere.kor"), DOS_NO_HANDLE);
    EXPECT_EQ(dos_errno, ENOENT);
    EXPECT_STREQ(dos_error_text(dos_errno), "No such file or directory");
    EXPECT_FALSE(dos_close(77));
    EXPECT_EQ(dos_errno, EBADF);
    EXPECT_FALSE(dos_exists("nothere.kor"));
    // An empty name is a missing file, not the directory it would resolve to.
    EXPECT_EQ(dos_open_read(""), DOS_NO_HANDLE);
    EXPECT_EQ(dos_errno, ENOENT);
    EXPECT_EQ(dos_create("", DOS_ATTR_ARCHIVE), DOS_NO_HANDLE);
    EXPECT_EQ(dos_errno, ENOENT);
}

TEST_F(DosFiles, NoPathLeadsOutsideTheMountedFolder) {
    mkdir(dir.file("sub").c_str(), 0755);
    dir.write("sub/inner.txt", {1});
    dir.write("top.txt", {2});
    EXPECT_TRUE(dos_exists("SUB\\INNER.TXT"));
    EXPECT_TRUE(dos_exists("sub/../top.txt"));
    EXPECT_TRUE(dos_exists("..\\..\\..\\top.txt"));  // '..' stops at the root of C:
    EXPECT_TRUE(dos_exists("LONGER_THAN_DOS\\..\\top.txt"));  // a component that ".." takes away
    // With '..' stopped at the root this asks for etc\passwd inside the folder, where no etc
    // exists until the link below is made.
    EXPECT_FALSE(dos_exists("..\\etc\\passwd"));
    EXPECT_TRUE(symlink("/etc", dir.file("etc").c_str()) == 0);
    EXPECT_EQ(dos_open_read("ETC\\PASSWD"), DOS_NO_HANDLE);
    EXPECT_EQ(dos_errno, EACCES);
}

TEST_F(DosFiles, InjectedFaultsFailReadsAndWrites) {
    dir.write("a.bin", std::vector<uint8_t>(100, 7));
    DosHandle h = dos_open_read("a.bin");
    uint8_t buf[100];
    dos_faults.read_budget = 50;
    EXPECT_EQ(dos_read(h, buf, 40), 40);
    // The first 40 bytes fit the budget of 50; another 40 would make 80, and the read fails
    // instead of returning the 10 left.
    EXPECT_EQ(dos_read(h, buf, 40), -1);
    dos_close(h);
    h = dos_create("b.bin", DOS_ATTR_ARCHIVE);
    dos_faults.write_budget = 10;
    EXPECT_EQ(dos_write(h, buf, 20), -1);
    EXPECT_EQ(dos_errno, ENOSPC);
    dos_close(h);
}

TEST_F(DosFiles, LengthPastThirtyOneBitsIsAnError) {
    // A sparse file 4 GB plus a Korean font's length: cut to 32 bits it would read as 12,800.
    dir.write("huge.kor", {});
    for (off_t bytes : {off_t(1) << 31, (off_t(1) << 32) + 12800}) {
        if (truncate(dir.file("huge.kor").c_str(), bytes) != 0) GTEST_SKIP() << "no sparse files here";
        DosHandle h = dos_open_read("HUGE.KOR");
        ASSERT_NE(h, DOS_NO_HANDLE);
        EXPECT_EQ(dos_file_length(h), -1) << bytes;
        EXPECT_EQ(dos_errno, EFBIG);
        dos_close(h);
    }
    // One byte below 2^31 is the largest length an int32_t holds, so it is still reported.
    ASSERT_EQ(truncate(dir.file("huge.kor").c_str(), (off_t(1) << 31) - 1), 0);
    DosHandle h = dos_open_read("HUGE.KOR");
    EXPECT_EQ(dos_file_length(h), INT32_MAX);
    dos_close(h);
}
