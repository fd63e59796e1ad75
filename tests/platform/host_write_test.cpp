// Files written whole under a name the user gave: never through a FIFO or a device (opening a
// FIFO to write waits for ever), never half written under a file-size limit or on a full disk,
// never with a temporary file left behind, and only the named file (or a link's target) changed.
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host_write.h"
#include "support/bounded.h"
#include "support/host_entries.h"
#include "support/machine.h"

namespace {

const std::string NEW_BYTES(3000, 'n');

bool write_new(const std::string& path, std::string* why) {
    return host_write_file(path, NEW_BYTES.data(), NEW_BYTES.size(), why);
}

TEST(HostWrite, RefusesWhatIsNoRegularFileWithoutOpeningIt) {
    struct Case {
        SpecialEntry kind;
        const char* reason;
    } cases[] = {
        {SpecialEntry::fifo, "it is a FIFO, not a regular file"},
        {SpecialEntry::socket, "it is a socket, not a regular file"},
        {SpecialEntry::link_to_dev_null, "it is a character device, not a regular file"},
        {SpecialEntry::link_to_fifo_outside, "it is a FIFO, not a regular file"},
        {SpecialEntry::directory, "it is a directory"},
    };
    for (const Case& c : cases) {
        TempDir dir, outside;
        std::string path = dir.file("shot.png");
        make_special_entry(path, outside, c.kind);
        std::set<std::string> before = entries(dir.path());
        BoundedResult r = run_bounded(5, [&] {
            std::string why;
            if (write_new(path, &why)) return 1;
            if (why != path + ": not written: " + c.reason +
                           (c.kind == SpecialEntry::directory ? "" : " (only a regular file or a new name is written)"))
                return 2;
            return 0;
        });
        EXPECT_TRUE(r.finished) << c.reason << ": the write blocked";
        EXPECT_EQ(r.code, 0) << c.reason;
        EXPECT_EQ(entries(dir.path()), before) << c.reason;
        struct stat st;
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << c.reason;
    }
}

// A new name gets the mode the umask leaves; a replaced file keeps its mode; a link stays a
// link and its target (in another directory) gets the bytes, with nothing left beside either.
TEST(HostWrite, NewReplacedAndLinkedFiles) {
    TempDir dir, outside;
    mode_t old_mask = umask(022);
    std::string why;
    ASSERT_TRUE(write_new(dir.file("new.png"), &why)) << why;
    umask(old_mask);
    struct stat st;
    ASSERT_EQ(stat(dir.file("new.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    dir.write("old.png", {'o', 'l', 'd'});
    chmod(dir.file("old.png").c_str(), 0604);
    ASSERT_TRUE(write_new(dir.file("old.png"), &why)) << why;
    ASSERT_EQ(stat(dir.file("old.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(dir.read("old.png").size(), NEW_BYTES.size());

    outside.write("target.png", {'o', 'l', 'd'});
    ASSERT_EQ(symlink(outside.file("target.png").c_str(), dir.file("link.png").c_str()), 0);
    ASSERT_TRUE(write_new(dir.file("link.png"), &why)) << why;
    ASSERT_EQ(lstat(dir.file("link.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(outside.read("target.png").size(), NEW_BYTES.size());

    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"new.png", "old.png", "link.png"}));
    EXPECT_EQ(entries(outside.path()), std::set<std::string>{"target.png"});
}

// Without replacing, a new name is written and a name that is taken (a file, a link) is left as
// it is, with no temporary file behind: the caller learns EEXIST.
TEST(HostWrite, WithoutReplacingTakesOnlyAFreeName) {
    TempDir dir, outside;
    std::string why;
    ASSERT_TRUE(host_write_file(dir.file("new.png"), NEW_BYTES.data(), NEW_BYTES.size(), &why, false)) << why;
    EXPECT_EQ(dir.read("new.png").size(), NEW_BYTES.size());

    dir.write("old.png", {'o', 'l', 'd'});
    outside.write("target.png", {'o', 'l', 'd'});
    ASSERT_EQ(symlink(outside.file("target.png").c_str(), dir.file("link.png").c_str()), 0);
    for (const char* name : {"old.png", "link.png"}) {
        SCOPED_TRACE(name);
        errno = 0;
        EXPECT_FALSE(host_write_file(dir.file(name), NEW_BYTES.data(), NEW_BYTES.size(), &why, false));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_NE(why.find("it is there already"), std::string::npos) << why;
    }
    EXPECT_EQ(dir.read("old.png"), std::vector<uint8_t>({'o', 'l', 'd'}));
    EXPECT_EQ(outside.read("target.png"), std::vector<uint8_t>({'o', 'l', 'd'}));
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"new.png", "old.png", "link.png"}));
    EXPECT_EQ(entries(outside.path()), std::set<std::string>{"target.png"});
}

// Past a file-size limit the write fails (the process is not killed by SIGXFSZ): the file under
// the name is as it was, a new name stays free, and no temporary file is left.
TEST(HostWrite, FileSizeLimitLeavesTheOldFileAndNoTemporary) {
    for (bool existing : {true, false}) {
        TempDir dir;
        if (existing) dir.write("shot.png", {'o', 'l', 'd'});
        BoundedResult r = run_bounded(5, [&] {
            rlimit limit{1000, 1000};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
            std::string why;
            if (write_new(dir.file("shot.png"), &why)) return 2;
            return why == dir.file("shot.png") + ": not written: File too large" ? 0 : 3;
        });
        EXPECT_TRUE(r.finished) << "ended by signal " << r.signal;
        EXPECT_EQ(r.code, 0);
        if (existing) {
            EXPECT_EQ(dir.read("shot.png"), (std::vector<uint8_t>{'o', 'l', 'd'}));
            EXPECT_EQ(entries(dir.path()), std::set<std::string>{"shot.png"});
        } else {
            EXPECT_TRUE(entries(dir.path()).empty());
        }
    }
}

// The file-size signal is ignored only while the file is written.
TEST(HostWrite, PutsTheFileSizeSignalBack) {
    TempDir dir;
    struct sigaction before {}, after {};
    sigaction(SIGXFSZ, nullptr, &before);
    std::string why;
    ASSERT_TRUE(write_new(dir.file("a.png"), &why)) << why;
    sigaction(SIGXFSZ, nullptr, &after);
    EXPECT_EQ(before.sa_handler, after.sa_handler);
}

}  // namespace
