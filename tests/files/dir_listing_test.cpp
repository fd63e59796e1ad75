// Reading a directory into the listing: passes per extension, the directory pass, sorting.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "files/dir_listing.h"
#include "files/extensions.h"
#include "files_fixture.h"
#include "keyboard/keys.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"

namespace {

using Names = std::vector<std::string>;

Names listed() {
    Names out;
    for (uint16_t i = 0; i < entry_count; ++i) out.push_back(dir_listing[i].name);
    return out;
}

// What the selector does for one directory, with the extension list given.
void read_directory(const char* drive, const char* directory, const char* name, const char* extensions) {
    clear_extensions();
    add_extensions(extensions);
    reset_listing();
    for (uint16_t k = 0; k < extension_count; ++k) {
        std::string ext = std::string(".") + extension_list[k];
        ASSERT_EQ(list_files(drive, directory, name, ext.c_str()), 1) << ext;
    }
    ASSERT_EQ(list_directories(drive, directory), 1);
    if (entry_count) sort_listing();
}

class Listing : public FilesTest {};

TEST_F(Listing, FilesOnceThenDirectoriesEachGroupSorted) {
    directory("WORK");
    for (const char* n : {"WORK/README", "WORK/X.KOR", "WORK/b.kor", "WORK/AB", "WORK/AB.KOR", "WORK/ABC.KOR",
                          "WORK/Z.ENG"})
        file(n);
    for (const char* n : {"WORK/ZETA", "WORK/ALPHA", "WORK/MID.DIR"}) directory(n);
    // The empty extension and * (patterns *. and *.*): README once, as README.; X.KOR once.
    read_directory("C:", "\\WORK\\", "*", ";*;KOR");
    EXPECT_EQ(listed(), (Names{"AB.", "AB.KOR", "ABC.KOR", "B.KOR", "README.", "X.KOR", "Z.ENG", "..", "ALPHA",
                               "MID.DIR", "ZETA"}));
    EXPECT_EQ(dir_count, 4);
    for (uint16_t i = 0; i < entry_count; ++i) EXPECT_EQ(dir_listing[i].is_directory, i >= 7 ? 1 : 0) << i;

    read_directory("C:", "\\WORK\\", "*", "KOR");
    EXPECT_EQ(listed(), (Names{"AB.KOR", "ABC.KOR", "B.KOR", "X.KOR", "..", "ALPHA", "MID.DIR", "ZETA"}));
    read_directory("C:", "\\WORK\\", "AB", ";KOR");
    EXPECT_EQ(listed(), (Names{"AB.", "AB.KOR", "..", "ALPHA", "MID.DIR", "ZETA"}));
}

TEST_F(Listing, RootHasNoParentEntryAndMayBeEmpty) {
    read_directory("C:", "\\", "*", "KOR");
    EXPECT_EQ(entry_count, 0);
    directory("FONTS");
    read_directory("C:", "\\", "*", "KOR");
    EXPECT_EQ(listed(), Names{"FONTS"});
    read_directory("C:", "\\FONTS\\", "*", "KOR");
    EXPECT_EQ(listed(), Names{".."});
    // A directory that does not exist and a pattern that matches nothing are no errors.
    read_directory("C:", "\\NOWHERE\\", "*", "KOR");
    EXPECT_EQ(entry_count, 0);
}

TEST_F(Listing, SizesInKilobytesKeepSixteenBits) {
    struct Case {
        const char* name;
        off_t bytes;
        int16_t size_kb;
    } cases[] = {
        {"EMPTY.KOR", 0, 1},
        {"K1023.KOR", 1023, 1},
        {"K1024.KOR", 1024, 2},
        {"K2048.KOR", 2048, 3},
        {"BIG.KOR", off_t(32766) * 1024, 32767},
        {"WRAP.KOR", off_t(32767) * 1024, -32768},
    };
    for (const Case& c : cases) {
        file(c.name, 0);
        ASSERT_EQ(truncate(dir_.file(c.name).c_str(), c.bytes), 0);
    }
    read_directory("C:", "\\", "*", "KOR");
    ASSERT_EQ(entry_count, 6);
    for (const Case& c : cases) {
        for (uint16_t i = 0; i < entry_count; ++i) {
            if (std::string(dir_listing[i].name) == c.name) {
                EXPECT_EQ(dir_listing[i].size_kb, c.size_kb) << c.name;
            }
        }
    }
}

TEST_F(Listing, SixHundredFilesGiveFiveHundredTwelveEntriesAndTooBigDirectory) {
    directory("MANY");
    directory("MANY/SUBDIR");
    for (int i = 0; i < 600; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "MANY/F%03d.KOR", i);
        file(name, 0);
    }
    int messages = 0;
    WaitHook hook([&] {
        if (trimmed(screen_text(30, 12, 20)).find("Too big directory") != std::string::npos) ++messages;
    });
    type_keys("Space Space");  // the file pass and the directory pass each end on a full table
    read_directory("C:", "\\MANY\\", "*", "KOR");
    EXPECT_EQ(entry_count, 512);
    EXPECT_EQ(dir_count, 0);
    EXPECT_STREQ(dir_listing[0].name, "F000.KOR");
    EXPECT_STREQ(dir_listing[511].name, "F511.KOR");
    EXPECT_GE(messages, 2);
    EXPECT_THROW(get_key(), KeyScriptEnded);  // each of the two messages took its key
}

TEST_F(Listing, NameOrExtensionWithASeparatorMatchesNothing) {
    // Such a part would search the subdirectory, yet the entries would later be chosen and
    // deleted under the directory passed.
    directory("SUB");
    file("SUB/A.KOR");
    file("SUB/README");
    struct Case {
        const char *name, *extension;
    } cases[] = {{"SUB/*", ".KOR"}, {"SUB\\*", ".KOR"}, {"SUB", "./*"}, {"SUB", ".\\*"}};
    for (const Case& c : cases) {
        reset_listing();
        EXPECT_EQ(list_files("C:", "\\", c.name, c.extension), 1) << c.name << c.extension;
        EXPECT_EQ(entry_count, 0) << c.name << c.extension;
    }
}

TEST_F(Listing, SearchErrorOtherThanNotFoundFailsKeepingWhatWasAdded) {
    // A directory that leads outside the mounted folder is refused with "Permission denied".
    TempDir outside;
    dos_mount(2, dir_.path());
    outside.write("A.KOR", {1});
    symlink(outside.path().c_str(), dir_.file("LINKDIR").c_str());
    file("B.KOR");
    reset_listing();
    EXPECT_EQ(list_files("C:", "\\", "*", ".KOR"), 1);
    EXPECT_EQ(list_files("C:", "\\LINKDIR\\", "*", ".KOR"), 0);
    EXPECT_EQ(dos_errno, EACCES);
    EXPECT_EQ(list_directories("C:", "\\LINKDIR\\"), 0);
    EXPECT_EQ(listed(), Names{"B.KOR"});
}

}  // namespace
