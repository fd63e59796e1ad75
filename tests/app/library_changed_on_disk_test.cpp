// A library that another program (a second manager on the same directory) saved after this one
// read or saved its own is a library this one did not read: F2 must keep it before replacing
// it, as it keeps one that was damaged or put there since the start.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/font_library.h"
#include "support/machine.h"

namespace {

constexpr size_t LIB_SIZE = 24604;

std::vector<uint8_t> library_of(const std::vector<std::string>& korean) {
    std::vector<uint8_t> f(LIB_SIZE, 0);
    f[0] = uint8_t(korean.size());
    for (size_t i = 0; i < korean.size(); ++i) std::memcpy(&f[23044 + 13 * i], korean[i].c_str(), korean[i].size());
    return f;
}

// What the other program does: a new file renamed over the library, as every careful saver does.
void saved_by_another_program(const TempDir& dir, const std::vector<uint8_t>& lib) {
    dir.write("other.tmp", lib);
    ASSERT_EQ(std::rename(dir.file("other.tmp").c_str(), dir.file("VEKFONT.LIB").c_str()), 0);
}

TEST(LibraryChangedOnDisk, IsKeptBeforeTheNextSaveReplacesIt) {
    for (bool saved_first : {false, true}) {
        reset_machine();
        TempDir dir;
        dir.write("VEKFONT.LIB", library_of({"A.KOR"}));
        ASSERT_EQ(load_font_library(), 1);
        if (saved_first) {
            ASSERT_EQ(save_font_library(), 1);
        }
        std::vector<uint8_t> theirs = library_of({"A.KOR", "B.KOR"});
        saved_by_another_program(dir, theirs);
        ASSERT_EQ(save_font_library(), 1) << saved_first;
        EXPECT_STREQ(library_backup_name, "VEKFONT.BAK") << saved_first;
        EXPECT_EQ(dir.read("VEKFONT.BAK"), theirs) << saved_first;
        EXPECT_EQ(dir.read("VEKFONT.LIB"), library_of({"A.KOR"})) << saved_first;
        reset_machine();
    }
}

}  // namespace
