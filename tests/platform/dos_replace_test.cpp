// Replacing a file through an exclusive temporary file, and keeping a copy of one: nothing that
// is not ours is ever written to or removed, the replaced file's mode and owner carry over, a
// link the user placed keeps pointing at the (replaced) target, and a file-size limit is an
// error of the write, not the end of the process.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "platform/dos_replace.h"
#include "support/bounded.h"
#include "support/machine.h"

namespace {

class DosReplace : public ::testing::Test {
protected:
    void SetUp() override { reset_machine(); }
    void TearDown() override { reset_machine(); }

    // Replaces name with bytes; true when the replacement went through.
    static bool replace(const char* name, const std::vector<uint8_t>& bytes) {
        DosHandle h = dos_replace_begin(name);
        if (h == DOS_NO_HANDLE) return false;
        if (dos_write(h, bytes.data(), uint16_t(bytes.size())) != int32_t(bytes.size())) {
            dos_replace_abandon(h);
            return false;
        }
        return dos_replace_commit(h);
    }
    static bool is_link(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    static bool present(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }
    TempDir dir;
};

TEST_F(DosReplace, TheTemporaryFileIsNewAndGoesAway) {
    dir.write("LIB.DAT", {1, 2});
    DosHandle h = dos_replace_begin("lib.dat");
    ASSERT_NE(h, DOS_NO_HANDLE);
    EXPECT_STREQ(dos_replace_temporary_name(h), "LIB.$$$");
    EXPECT_TRUE(present(dir.file("LIB.$$$")));
    EXPECT_EQ(dir.read("LIB.DAT"), (std::vector<uint8_t>{1, 2}));  // untouched until the commit
    uint8_t b = 3;
    ASSERT_EQ(dos_write(h, &b, 1), 1);
    ASSERT_TRUE(dos_replace_commit(h));
    EXPECT_EQ(dir.read("LIB.DAT"), std::vector<uint8_t>{3});
    EXPECT_FALSE(present(dir.file("LIB.$$$")));
    EXPECT_EQ(dos_open_handle_count(), 0);
    // Abandoned, the temporary file goes and the file stays.
    h = dos_replace_begin("LIB.DAT");
    dos_write(h, &b, 1);
    dos_replace_abandon(h);
    EXPECT_FALSE(present(dir.file("LIB.$$$")));
    EXPECT_EQ(dir.read("LIB.DAT"), std::vector<uint8_t>{3});
    EXPECT_EQ(dos_open_handle_count(), 0);
}

// A user's file, a link or a directory under the temporary name is left exactly as it is: the
// next free name is taken, and when all are taken nothing is written.
TEST_F(DosReplace, TemporaryNamesThatAreTakenAreLeftAlone) {
    dir.write("LIB.DAT", {1});
    dir.write("KEEP.ME", {5, 5});
    dir.write("lib.$$$", {6});  // a case variant is the same DOS name
    chmod(dir.file("lib.$$$").c_str(), 0444);
    ASSERT_EQ(symlink("KEEP.ME", dir.file("LIB.$$1").c_str()), 0);
    ASSERT_EQ(symlink("NOWHERE", dir.file("LIB.$$2").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("LIB.$$3").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.file("LIB.$$4").c_str(), 0644), 0);
    DosHandle h = dos_replace_begin("LIB.DAT");
    ASSERT_NE(h, DOS_NO_HANDLE);
    EXPECT_STREQ(dos_replace_temporary_name(h), "LIB.$$5");
    dos_replace_abandon(h);
    ASSERT_TRUE(replace("LIB.DAT", {2}));
    EXPECT_EQ(dir.read("LIB.DAT"), std::vector<uint8_t>{2});
    EXPECT_EQ(dir.read("lib.$$$"), std::vector<uint8_t>{6});
    EXPECT_EQ(dir.read("KEEP.ME"), (std::vector<uint8_t>{5, 5}));
    EXPECT_TRUE(is_link(dir.file("LIB.$$1")) && is_link(dir.file("LIB.$$2")));
    EXPECT_FALSE(present(dir.file("NOWHERE")));
    EXPECT_FALSE(present(dir.file("LIB.$$5")));

    for (int i = 5; i <= 9; ++i) dir.write("LIB.$$" + std::to_string(i), {uint8_t(i)});
    EXPECT_EQ(dos_replace_begin("LIB.DAT"), DOS_NO_HANDLE);
    EXPECT_EQ(dos_errno, EEXIST);
    EXPECT_EQ(dir.read("LIB.DAT"), std::vector<uint8_t>{2});
    for (int i = 5; i <= 9; ++i) EXPECT_EQ(dir.read("LIB.$$" + std::to_string(i)), std::vector<uint8_t>{uint8_t(i)});
}

TEST_F(DosReplace, ModeAndOwnerCarryOver) {
    dir.write("LIB.DAT", {1});
    ASSERT_EQ(chmod(dir.file("LIB.DAT").c_str(), 0640), 0);
    bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(dir.file("LIB.DAT").c_str(), 1234, 4321), 0);
    }
    ASSERT_TRUE(replace("LIB.DAT", {2}));
    struct stat st;
    ASSERT_EQ(stat(dir.file("LIB.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 4321u);
    }
    // A new file gets the usual mode of a created one.
    mode_t mask = umask(022);
    ASSERT_TRUE(replace("NEW.DAT", {3}));
    umask(mask);
    ASSERT_EQ(stat(dir.file("NEW.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// Another hard link of the replaced file keeps the previous contents: nothing is lost, the
// names simply stop sharing one file.
TEST_F(DosReplace, OtherHardLinksKeepThePreviousContents) {
    dir.write("LIB.DAT", {1});
    ASSERT_EQ(link(dir.file("LIB.DAT").c_str(), dir.file("OTHER.DAT").c_str()), 0);
    ASSERT_TRUE(replace("LIB.DAT", {2}));
    EXPECT_EQ(dir.read("LIB.DAT"), std::vector<uint8_t>{2});
    EXPECT_EQ(dir.read("OTHER.DAT"), std::vector<uint8_t>{1});
}

// A link the user placed stays a link; its target is replaced, with the temporary file beside
// the target, also outside the mounted folder.
TEST_F(DosReplace, ThroughALinkTheTargetIsReplaced) {
    TempDir outside;
    outside.write("real.lib", {1});
    dos_mount(2, dir.path());
    ASSERT_EQ(symlink(outside.file("real.lib").c_str(), dir.file("LIB.DAT").c_str()), 0);
    DosHandle h = dos_replace_begin("LIB.DAT");
    ASSERT_NE(h, DOS_NO_HANDLE);
    EXPECT_STREQ(dos_replace_temporary_name(h), "real.$$$");
    EXPECT_TRUE(present(outside.file("real.$$$")));
    uint8_t b = 2;
    dos_write(h, &b, 1);
    ASSERT_TRUE(dos_replace_commit(h));
    EXPECT_TRUE(is_link(dir.file("LIB.DAT")));
    EXPECT_EQ(outside.read("real.lib"), std::vector<uint8_t>{2});
    EXPECT_FALSE(present(outside.file("real.$$$")));
    EXPECT_FALSE(present(dir.file("LIB.$$$")));
    // A link that leads nowhere is not followed into a new file.
    ASSERT_EQ(symlink(outside.file("missing.lib").c_str(), dir.file("GONE.DAT").c_str()), 0);
    EXPECT_EQ(dos_replace_begin("GONE.DAT"), DOS_NO_HANDLE);
    EXPECT_FALSE(present(outside.file("missing.lib")));
}

// Past a file-size limit the kernel would kill the process with SIGXFSZ; the write fails with
// EFBIG instead and the old file stays.
TEST_F(DosReplace, FileSizeLimitIsAnErrorOfTheWrite) {
    dir.write("LIB.DAT", {1});
    BoundedResult r = run_bounded(10, [] {
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<uint8_t> big(5000, 7);
        DosHandle h = dos_replace_begin("LIB.DAT");
        if (h == DOS_NO_HANDLE) return 1;
        if (dos_write(h, big.data(), uint16_t(big.size())) != -1 || dos_errno != EFBIG) return 2;
        dos_replace_abandon(h);
        return 0;
    });
    EXPECT_EQ(r.signal, 0) << "killed by signal " << r.signal;
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(dir.read("LIB.DAT"), std::vector<uint8_t>{1});
    EXPECT_FALSE(present(dir.file("LIB.$$$")));
}

TEST_F(DosReplace, KeptCopyNeverReplacesAnything) {
    dir.write("LIB.DAT", {1, 2, 3});
    ASSERT_TRUE(dos_keep_copy("lib.dat", "LIB.BAK"));
    EXPECT_EQ(dir.read("LIB.BAK"), (std::vector<uint8_t>{1, 2, 3}));
    // Replacing the original leaves the copy as it was.
    ASSERT_TRUE(replace("LIB.DAT", {9}));
    EXPECT_EQ(dir.read("LIB.BAK"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(dos_keep_copy("LIB.DAT", "lib.bak"));
    EXPECT_EQ(dos_errno, EEXIST);
    EXPECT_EQ(dir.read("LIB.BAK"), (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_EQ(symlink("LIB.DAT", dir.file("LINK.BAK").c_str()), 0);
    EXPECT_FALSE(dos_keep_copy("LIB.BAK", "LINK.BAK"));
    EXPECT_EQ(dir.read("LIB.DAT"), std::vector<uint8_t>{9});
    EXPECT_FALSE(dos_keep_copy("NONE.DAT", "NONE.BAK"));
    EXPECT_EQ(dos_errno, ENOENT);
}

}  // namespace
