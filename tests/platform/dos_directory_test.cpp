// The directory services of the substitute PC over a real temporary directory tree.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/dos_directory.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "support/machine.h"

namespace {

class DosDirectory : public testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        for (const char* name : {"README", "X.KOR", "y.kor", "ab.en", "LongFileName.KOR", ".hidden", "a.b.c",
                                 "two words.kor"})
            dir.write(name, std::vector<uint8_t>(10, 'x'));
        mkdir(dir.file("FONTS").c_str(), 0755);
        mkdir(dir.file("Sub").c_str(), 0755);
        mkdir(dir.file(".git").c_str(), 0755);
        dir.write("FONTS/f.kor", std::vector<uint8_t>(3000, 'x'));
    }

    // Every name a search returns, in order; the error number that ended it.
    static std::vector<std::string> search(const std::string& pattern, uint16_t attributes, int* error = nullptr) {
        std::vector<std::string> names;
        DosFindData found;
        uint16_t ok = dos_find_first(pattern.c_str(), attributes, &found);
        while (ok == 1) {
            names.push_back(found.name);
            ok = dos_find_next(&found);
        }
        if (error) *error = dos_errno;
        return names;
    }

    TempDir dir;
};

using Names = std::vector<std::string>;

TEST_F(DosDirectory, WildcardsAndAttributeMaskAsDosHasThem) {
    struct Case {
        const char* pattern;
        uint16_t attributes;
        Names names;
    } cases[] = {
        {"*.*", 0, {"AB.EN", "README", "X.KOR", "Y.KOR"}},
        {"*.KOR", 0, {"X.KOR", "Y.KOR"}},
        {"*.kor", 0, {"X.KOR", "Y.KOR"}},
        {"*.", 0, {"README"}},
        {"*", 0, {"README"}},
        {"README", 0, {"README"}},
        {"readme.", 0, {"README"}},
        {"?.KOR", 0, {"X.KOR", "Y.KOR"}},
        {"*.K*", 0, {"X.KOR", "Y.KOR"}},
        {"*.??", 0, {"AB.EN", "README"}},      // '?' also matches the blank of a short field
        {"A*.*", 0, {"AB.EN"}},
        {"X*Z.KOR", 0, {"X.KOR"}},             // what follows '*' in a field is ignored
        {"X.KOREAN", 0, {"X.KOR"}},            // an extension longer than 3 is cut
        {"*.*", DOS_ATTR_DIRECTORY, {"AB.EN", "FONTS", "README", "SUB", "X.KOR", "Y.KOR"}},  // no "." at a root
        {"FONTS\\*.*", DOS_ATTR_DIRECTORY, {".", "..", "F.KOR"}},
        {"FONTS\\*.*", 0, {"F.KOR"}},
        {"FONTS\\*", DOS_ATTR_DIRECTORY, {".", ".."}},
        {"c:\\fonts\\*.kor", 0, {"F.KOR"}},
        {"C:FONTS/*.KOR", 0, {"F.KOR"}},
        {"C:*.KOR", 0, {"X.KOR", "Y.KOR"}},
    };
    for (const Case& c : cases) EXPECT_EQ(search(c.pattern, c.attributes), c.names) << c.pattern;
}

TEST_F(DosDirectory, NothingFoundAndMissingPathsAreErrorTwo) {
    for (const char* pattern : {"NOPE.*", "MISSING\\*.*", "README\\*.*", "Q:\\*.*", "C:\\FONTS\\", ""}) {
        int error = 0;
        EXPECT_TRUE(search(pattern, DOS_ATTR_DIRECTORY, &error).empty()) << pattern;
        EXPECT_EQ(error, ENOENT) << pattern;
    }
    // find next past the end keeps answering 2
    DosFindData found;
    ASSERT_EQ(dos_find_first("README", 0, &found), 1);
    EXPECT_EQ(dos_find_next(&found), 0);
    EXPECT_EQ(dos_errno, ENOENT);
    EXPECT_EQ(dos_find_next(&found), 0);
    EXPECT_EQ(dos_errno, ENOENT);
}

TEST_F(DosDirectory, SizesAndAttributes) {
    chmod(dir.file("X.KOR").c_str(), 0444);
    DosFindData found;
    ASSERT_EQ(dos_find_first("FONTS\\F.KOR", 0, &found), 1);
    EXPECT_EQ(found.size, 3000u);
    EXPECT_EQ(found.attribute, DOS_ATTR_ARCHIVE);
    ASSERT_EQ(dos_find_first("X.KOR", 0, &found), 1);
    EXPECT_EQ(found.attribute, DOS_ATTR_ARCHIVE | DOS_ATTR_READ_ONLY);
    ASSERT_EQ(dos_find_first("FONTS", DOS_ATTR_DIRECTORY, &found), 1);
    EXPECT_EQ(found.attribute, DOS_ATTR_DIRECTORY);
    EXPECT_EQ(found.size, 0u);
}

TEST_F(DosDirectory, HostNamesDifferingInCaseAreOneDosName) {
    dir.write("x.kor", std::vector<uint8_t>(2000, 'x'));
    EXPECT_EQ(search("X.*", 0), Names{"X.KOR"});
    // The exact upper-case spelling is the file DOS sees, for a search as for opening.
    DosFindData found;
    ASSERT_EQ(dos_find_first("X.KOR", 0, &found), 1);
    EXPECT_EQ(found.size, 10u);
    DosHandle h = dos_open_read("x.kor");
    ASSERT_NE(h, DOS_NO_HANDLE);
    EXPECT_EQ(dos_file_length(h), 10);
    dos_close(h);
}

// No path leads out of the mounted folder: ".." stops at its root and a link to a directory
// outside is not there. A link to a file, wherever it points, is a file the user placed here:
// it is listed, and deleting it removes the link, never the file it points at.
TEST_F(DosDirectory, NothingOutsideTheMountedFolderIsReached) {
    TempDir outside;  // becomes the working directory: mount C: on the tree again
    outside.write("SECRET.KOR", std::vector<uint8_t>(5, 's'));
    mkdir(outside.file("OUT").c_str(), 0755);
    outside.write("OUT/HIDDEN.KOR", std::vector<uint8_t>(5, 'h'));
    dos_mount(2, dir.path());
    symlink(outside.file("SECRET.KOR").c_str(), dir.file("LINK.KOR").c_str());
    symlink(outside.file("OUT").c_str(), dir.file("LINKDIR").c_str());
    symlink(dir.file("X.KOR").c_str(), dir.file("INSIDE.KOR").c_str());
    symlink(dir.file("FONTS").c_str(), dir.file("FONTLINK").c_str());

    for (const char* pattern : {"..\\*.*", "C:\\..\\..\\*.*", "FONTS\\..\\..\\*.*", "C:/../*.*"})
        EXPECT_EQ(search(pattern, DOS_ATTR_DIRECTORY),
                  (Names{"AB.EN", "FONTLINK", "FONTS", "INSIDE.KOR", "LINK.KOR", "README", "SUB", "X.KOR", "Y.KOR"}))
            << pattern;
    int error = 0;
    EXPECT_TRUE(search("LINKDIR\\*.*", DOS_ATTR_DIRECTORY, &error).empty());
    EXPECT_NE(error, 0);
    EXPECT_EQ(dos_open_read("LINKDIR\\HIDDEN.KOR"), DOS_NO_HANDLE);
    EXPECT_EQ(dos_errno, EACCES);
    EXPECT_EQ(search("FONTLINK\\*.KOR", 0), Names{"F.KOR"});  // a link to a directory inside

    DosHandle h = dos_open_read("link.kor");
    ASSERT_NE(h, DOS_NO_HANDLE);
    EXPECT_EQ(dos_file_length(h), 5);
    dos_close(h);
    EXPECT_FALSE(dos_delete("..\\SECRET.KOR"));
    EXPECT_TRUE(dos_delete("LINK.KOR"));
    struct stat st;
    EXPECT_NE(lstat(dir.file("LINK.KOR").c_str(), &st), 0);
    EXPECT_EQ(stat(outside.file("SECRET.KOR").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 5);
}

TEST_F(DosDirectory, CurrentDriveAndDirectory) {
    char buffer[80];
    EXPECT_EQ(dos_get_current_drive(), 2);
    ASSERT_EQ(dos_get_current_directory(2, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
    dos_set_current_directory(2, "FONTS");
    ASSERT_EQ(dos_get_current_directory(2, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "FONTS");
    EXPECT_EQ(search("*.KOR", 0), Names{"F.KOR"});
    EXPECT_EQ(search("..\\*.KOR", 0), (Names{"X.KOR", "Y.KOR"}));
    EXPECT_EQ(dos_get_current_directory(2, buffer, 5), 0);
    EXPECT_EQ(dos_errno, ERANGE);
    EXPECT_EQ(dos_get_current_directory(3, buffer, sizeof buffer), 0);  // D: has nothing behind it
    EXPECT_EQ(dos_errno, ENODEV);
    EXPECT_EQ(dos_get_current_directory(0, buffer, sizeof buffer), 0);
}

TEST_F(DosDirectory, FurtherDrivesFromTheEnvironment) {
    TempDir other;
    other.write("D1.ENG", std::vector<uint8_t>(4, 'd'));
    setenv("VEK_DRIVES", ("D=" + other.path() + ";E=" + dir.path()).c_str(), 1);
    dos_paths_reset();
    EXPECT_EQ(search("D:\\*.*", 0), Names{"D1.ENG"});
    EXPECT_EQ(search("e:\\fonts\\*.*", 0), Names{"F.KOR"});
    char buffer[80];
    EXPECT_EQ(dos_get_current_directory(3, buffer, sizeof buffer), 1);
    unsetenv("VEK_DRIVES");
    dos_paths_reset();
    EXPECT_EQ(dos_get_current_directory(3, buffer, sizeof buffer), 0);
}

TEST_F(DosDirectory, DeleteRefusesDirectoriesAndReadOnlyFiles) {
    EXPECT_TRUE(dos_delete("c:\\readme."));
    EXPECT_TRUE(search("README", 0).empty());
    EXPECT_FALSE(dos_delete("FONTS"));
    EXPECT_EQ(dos_errno, EACCES);
    EXPECT_FALSE(dos_delete("NOPE.KOR"));
    EXPECT_EQ(dos_errno, ENOENT);
    EXPECT_FALSE(dos_delete("*.KOR"));
    EXPECT_EQ(dos_errno, ENOENT);
    chmod(dir.file("X.KOR").c_str(), 0444);
    EXPECT_FALSE(dos_delete("X.KOR"));
    EXPECT_EQ(dos_errno, EACCES);
    EXPECT_EQ(search("X.KOR", 0), Names{"X.KOR"});
}

}  // namespace
