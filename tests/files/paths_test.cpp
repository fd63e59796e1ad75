// Path splitting, completion and joining, and the extension list.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/extensions.h"
#include "files/paths.h"
#include "platform/bios.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "support/machine.h"

namespace {

// Starts each test from a reset machine with WORK\SUB as the current directory of drive 2, which
// is C:, so a path typed without a drive or a leading separator is completed from there.
class Paths : public testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        dos_set_current_directory(2, "WORK\\SUB");
    }

    // Runs make_full_path on a copy, since it rewrites its argument in place. The zeroed buffer
    // keeps the copy terminated, and input beyond 79 characters is cut before the call, so longer
    // texts can't be tested through this helper.
    static std::string full(const std::string& input, uint16_t* result = nullptr) {
        char buffer[PATH_TEXT_SIZE] = {};
        std::strncpy(buffer, input.c_str(), PATH_TEXT_SIZE - 1);
        uint16_t r = make_full_path(buffer);
        if (result) *result = r;
        return buffer;
    }

    TempDir dir;
};

// Each ".." removes one directory and stops at the root: C:\A\B\..\..\*.* loses B, then A. A final
// "." or ".." leaves a path ending in a backslash, while the dot of "*." belongs to the name and
// stays.
TEST_F(Paths, MakeFullPathWithTheCurrentDirectoryWorkSub) {
    const char* cases[][2] = {
        {"*.KOR", "C:\\WORK\\SUB\\*.KOR"},
        {"c:\\fonts\\*.kor", "C:\\FONTS\\*.KOR"},
        {"..\\*.KOR", "C:\\WORK\\*.KOR"},
        {"C:\\A\\..\\B\\*.KOR", "C:\\B\\*.KOR"},
        {"C:\\A\\.\\B", "C:\\A\\B"},
        {"C:\\A\\B\\..\\..\\*.*", "C:\\*.*"},
        {"C:\\..\\..\\X", "C:\\X"},
        {"C:\\A\\..", "C:\\"},
        {"C:\\..", "C:\\"},
        {"C:\\A\\.", "C:\\A\\"},
        {"C:", "C:\\WORK\\SUB\\"},
        // and a few more of the same rules
        {"", "C:\\WORK\\SUB\\"},
        {"..", "C:\\WORK\\"},
        {"..\\..\\..\\..\\*.*", "C:\\*.*"},
        {".\\x.kor", "C:\\WORK\\SUB\\X.KOR"},
        {"*.", "C:\\WORK\\SUB\\*."},
        // a slash separates directories as a backslash does
        {"fonts/*.kor", "C:\\WORK\\SUB\\FONTS\\*.KOR"},
        {"c:/fonts/../*.kor", "C:\\*.KOR"},
        {"/x", "C:\\X"},
        {"../..", "C:\\"},
    };
    for (const auto& c : cases) {
        // Starts at the opposite of the expected value, so the 1 must come from the call.
        uint16_t result = 0;
        EXPECT_EQ(full(c[0], &result), c[1]) << c[0];
        EXPECT_EQ(result, 1) << c[0];
    }
}

TEST_F(Paths, OneFloppyDriveReadsBAsA) {
    TempDir floppy;
    dos_mount(2, dir.path());
    dos_set_current_directory(2, "WORK\\SUB");
    dos_mount(0, floppy.path());
    // A: gets another current directory than C:, so FONTS in the result shows that A:'s own
    // directory was used.
    dos_set_current_directory(0, "FONTS");
    bios_set_equipment_word(0x0001);  // bits 6-7 zero: one floppy drive
    EXPECT_EQ(full("b:*.kor"), "A:\\FONTS\\*.KOR");
    // Bits 6-7 hold the number of floppy drives less one, so 0x41 has 01 there.
    bios_set_equipment_word(0x0041);  // two floppy drives: B: is a drive of its own, unmounted
    uint16_t result = 1;
    // A refused path comes back as typed, not even capitalised.
    EXPECT_EQ(full("b:*.kor", &result), "b:*.kor");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dos_errno, ENODEV);
}

TEST_F(Paths, MakeFullPathRefusesWhatDoesNotFit) {
    // A drive letter with nothing behind it: the current directory cannot be read.
    uint16_t result = 1;
    EXPECT_EQ(full("q:*.KOR", &result), "q:*.KOR");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dos_errno, ENODEV);
    // A typed text that grows past 79 characters with the current directory in front.
    std::string long_text = std::string(70, 'A') + ".KOR";
    EXPECT_EQ(full(long_text, &result), long_text);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dos_errno, ENAMETOOLONG);
    // An absolute text of 79 characters fits.
    std::string absolute = "C:\\" + std::string(76, 'b');
    // 3 + 76 characters and the terminator fill the 80-byte buffer exactly.
    EXPECT_EQ(full(absolute, &result), "C:\\" + std::string(76, 'B'));
    EXPECT_EQ(result, 1);
}

struct Split {
    std::string drive, directory, name, extension;
    bool operator==(const Split&) const = default;
};

// Lets a failed comparison print the four parts; the bars show which of them are empty.
std::ostream& operator<<(std::ostream& out, const Split& s) {
    return out << "[" << s.drive << "|" << s.directory << "|" << s.name << "|" << s.extension << "]";
}

// The parts are passed as arrays because this form of split_path is given no sizes: the directory
// has room for 65 characters, the name for 9 and the extension for 5, each with its terminator.
Split split(const char* path, uint16_t* fitted = nullptr) {
    char drive[DRIVE_SIZE], directory[66], name[10], extension[6];
    uint16_t r = split_path(path, drive, directory, name, extension);
    if (fitted) *fitted = r;
    return {drive, directory, name, extension};
}

// The extension starts at the first dot of the last component, so A.B.C gives A and .B.C, and
// spaces in the name are dropped. A final ".." counts as a directory and gains a backslash, even
// after slashes, which are kept as typed; a final "." vanishes.
TEST_F(Paths, SplitPath) {
    struct Case {
        const char* path;
        Split parts;
    } cases[] = {
        {"C:\\FONTS\\*.KOR", {"C:", "\\FONTS\\", "*", ".KOR"}},
        {"*.KOR", {"", "", "*", ".KOR"}},
        {"MY FONT.KOR", {"", "", "MYFONT", ".KOR"}},
        {"A:..", {"A:", "..\\", "", ""}},
        {"DIR\\.", {"", "DIR\\", "", ""}},
        {"X.", {"", "", "X", "."}},
        {"C:NAME", {"C:", "", "NAME", ""}},
        {"A.B.C", {"", "", "A", ".B.C"}},
        {"\\..", {"", "\\..\\", "", ""}},
        {"", {"", "", "", ""}},
        {"SUB/*.KOR", {"", "SUB/", "*", ".KOR"}},
        {"C:/A\\B/..", {"C:", "/A\\B/..\\", "", ""}},
    };
    for (const Case& c : cases) {
        uint16_t fitted = 0;
        EXPECT_EQ(split(c.path, &fitted), c.parts) << c.path;
        EXPECT_EQ(fitted, 1) << c.path;
    }
}

TEST_F(Paths, SplitPathCutsEveryPartToItsBuffer) {
    uint16_t fitted = 1;
    // 70 characters of directory and 3 of name and extension stay below 79, so only the 66-byte
    // directory buffer cuts here.
    std::string dir70 = "\\" + std::string(68, 'D') + "\\";
    EXPECT_EQ(split((dir70 + "X.K").c_str(), &fitted), (Split{"", dir70.substr(0, 65), "X", ".K"}));
    EXPECT_EQ(fitted, 0);
    EXPECT_EQ(split("C:ABCDEFGHIJKL.KOREAN", &fitted), (Split{"C:", "", "ABCDEFGHI", ".KORE"}));
    EXPECT_EQ(fitted, 0);
    // A text of more than 79 characters: the work text keeps 79.
    std::string very_long(200, 'N');
    // The part buffers are as large as the work text, so the cut to 79 can't come from them.
    char drive[DRIVE_SIZE], directory[PATH_TEXT_SIZE], name[PATH_TEXT_SIZE], extension[PATH_TEXT_SIZE];
    EXPECT_EQ(split_path(very_long.c_str(), drive, directory, name, extension), 0);
    EXPECT_EQ(std::string(name), std::string(79, 'N'));
    // Buffers of one byte get an empty text.
    char d1[1], n1[1], e1[1];
    // The sizes are explicit here; the drive still arrives whole although the other parts have no
    // room.
    EXPECT_EQ(split_path("C:\\A\\B.C", drive, d1, 1, n1, 1, e1, 1), 0);
    EXPECT_STREQ(d1, "");
    EXPECT_STREQ(drive, "C:");
}

// Missing punctuation is supplied once: a colon after the drive letter, a backslash unless the
// directory ends in either separator, a dot unless the extension has one. Empty parts add nothing.
TEST_F(Paths, JoinPath) {
    struct Case {
        const char *drive, *directory, *name, *extension, *joined;
    } cases[] = {
        {"C:", "\\FONTS\\", "*", ".KOR", "C:\\FONTS\\*.KOR"},
        {"C:", "\\FONTS", "*", "KOR", "C:\\FONTS\\*.KOR"},
        {"C:", "\\FONTS/", "MY", "", "C:\\FONTS/MY"},
        {"", "", "README.", "", "README."},
        {"", "", "*", ".", "*."},
        {"c", "", "X", ".", "c:X."},  // only the drive's first character is taken
        {"", "WORK", "*", ".*", "WORK\\*.*"},
    };
    for (const Case& c : cases) {
        char result[PATH_TEXT_SIZE];
        EXPECT_EQ(join_path(result, c.drive, c.directory, c.name, c.extension), 1);
        EXPECT_STREQ(result, c.joined);
    }
    char small[8];
    // Text that doesn't fit is cut to 7 characters and a terminator, and 0 reports it.
    EXPECT_EQ(join_path(small, "C:", "\\FONTS\\", "*", ".KOR"), 0);
    EXPECT_STREQ(small, "C:\\FONT");
}

std::vector<std::string> members() {
    std::vector<std::string> out;
    for (uint16_t i = 0; i < extension_count; ++i) out.push_back(extension_list[i]);
    return out;
}

TEST_F(Paths, AddExtensions) {
    clear_extensions();
    // kor repeats KOR when case is ignored, ENGLISH is cut to three letters, and the final
    // semicolon leaves an empty item, which is stored as a member of its own.
    add_extensions("KOR;kor;ENGLISH;");
    EXPECT_EQ(members(), (std::vector<std::string>{"KOR", "ENG", ""}));
    EXPECT_EQ(has_extension("kor"), 1);
    EXPECT_EQ(has_extension("Eng"), 1);
    // Matches only because the empty item is in the list; after clear_extensions the same call
    // gives 0.
    EXPECT_EQ(has_extension(""), 1);
    EXPECT_EQ(has_extension("KO"), 0);
    // The text asked for is not cut to three letters as an added one is, or KORX would match KOR.
    EXPECT_EQ(has_extension("KORX"), 0);
    add_extensions("");  // the empty item is there already
    EXPECT_EQ(extension_count, 3);

    clear_extensions();
    EXPECT_EQ(has_extension(""), 0);
    std::string many;
    // No semicolon before the first number, as an empty item would take one of the slots.
    for (int i = 0; i < 31; ++i) many += (i ? ";" : "") + std::to_string(100 + i);
    add_extensions(many.c_str());
    // Of the 31 items 100 to 130 the first 30 are kept in order, so 129 is last and 130 is
    // dropped.
    EXPECT_EQ(extension_count, 30);
    EXPECT_STREQ(extension_list[29], "129");
    EXPECT_EQ(has_extension("130"), 0);
    // A full list ignores a new item and replaces none.
    add_extensions("NEW");
    EXPECT_EQ(extension_count, 30);
}

}  // namespace
