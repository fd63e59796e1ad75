// Only regular files are files of the substitute PC's disk. A FIFO, a socket or a device under
// a font's or the library's name must never hold the program in open(), never be read without
// end, truncated, replaced or deleted. Each opener runs in a child with a deadline: without the
// check it blocks for ever.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_directory.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "platform/dos_replace.h"
#include "support/bounded.h"
#include "support/host_entries.h"
#include "support/machine.h"

namespace {

class RegularFiles : public ::testing::Test {
protected:
    void SetUp() override { reset_machine(); }
    void TearDown() override { reset_machine(); }
    TempDir dir;
};

TEST_F(RegularFiles, NoOpenerTakesWhatIsNoRegularFile) {
    // What lies under the name X.KOR in each case.
    const SpecialEntry kinds[] = {SpecialEntry::fifo, SpecialEntry::socket, SpecialEntry::link_to_dev_zero,
                                  SpecialEntry::link_to_fifo_outside};
    for (SpecialEntry kind : kinds) {
        reset_machine();
        TempDir outside;
        dos_mount(2, dir.path());
        std::remove(dir.file("X.KOR").c_str());
        make_special_entry(dir.file("X.KOR"), outside, kind);
        BoundedResult r = run_bounded(5, [] {
            if (dos_open_read("X.KOR") != DOS_NO_HANDLE || dos_errno != ENOENT) return 1;
            if (dos_exists("x.kor")) return 2;
            DosFindData found;
            if (dos_find_first("*.KOR", 0, &found) == 1) return 3;
            if (dos_delete("X.KOR")) return 4;
            if (dos_create("X.KOR", DOS_ATTR_ARCHIVE) != DOS_NO_HANDLE) return 5;
            if (dos_create_new("X.KOR", DOS_ATTR_ARCHIVE) != DOS_NO_HANDLE || dos_errno != EEXIST) return 6;
            if (dos_replace_begin("X.KOR") != DOS_NO_HANDLE || dos_errno != EACCES) return 7;
            if (dos_keep_copy("X.KOR", "COPY.KOR")) return 8;
            uint16_t attributes = 0;
            if (dos_get_attributes("X.KOR", &attributes)) return 9;
            return dos_open_handle_count() == 0 ? 0 : 10;
        });
        int k = int(kind);
        EXPECT_TRUE(r.finished) << "kind " << k << ": an opener blocked";
        EXPECT_EQ(r.code, 0) << "kind " << k;
        struct stat st;
        EXPECT_EQ(lstat(dir.file("X.KOR").c_str(), &st), 0) << "kind " << k << ": the entry is still there";
        EXPECT_NE(lstat(dir.file("COPY.KOR").c_str(), &st), 0) << "kind " << k;
    }
}

// A directory under a file's name is refused as DOS refuses it.
TEST_F(RegularFiles, DirectoryIsRefusedWithAccessDenied) {
    ASSERT_EQ(mkdir(dir.file("D.KOR").c_str(), 0755), 0);
    EXPECT_EQ(dos_open_read("D.KOR"), DOS_NO_HANDLE);
    EXPECT_EQ(dos_errno, EACCES);
    EXPECT_EQ(dos_replace_begin("D.KOR"), DOS_NO_HANDLE);
    EXPECT_EQ(dos_errno, EISDIR);
    EXPECT_TRUE(dos_exists("D.KOR"));
}

}  // namespace
