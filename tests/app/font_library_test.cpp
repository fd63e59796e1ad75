/*
 * Checks that the in-memory font lists and the library file on disk agree, byte for byte, through
 * load, save and the two slot edits. Tests fill the block returned by font_list() with seeded
 * noise or lettered slots, run one operation, then compare the whole block or the whole file with
 * an image computed here from offsets. Failures are provoked through byte budgets in dos_faults or
 * through host file permissions. The block, the fault budgets and dos_errno are shared global
 * state, so tests set what they depend on before the call they check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "app/font_library.h"
#include "platform/dos_files.h"
#include "support/machine.h"

namespace {

// Two 16-bit counts, two areas of 60 pictures of 192 bytes, then two areas of 60 names of 13
// bytes: 4 + 23040 + 1560 = 24604.
constexpr size_t LIB_SIZE = 24604;

std::vector<uint8_t> block_bytes() {
    // Copies the object's raw bytes, so a comparison covers counts, pictures and names at once. It
    // relies on the struct having the file's layout with no padding.
    const auto* p = reinterpret_cast<const uint8_t*>(&font_list());
    return std::vector<uint8_t>(p, p + LIB_SIZE);
}

void set_block(const std::vector<uint8_t>& bytes) { std::memcpy(&font_list(), bytes.data(), LIB_SIZE); }

// A library image with the given counts and noise everywhere else, free slots included.
std::vector<uint8_t> noisy_library(uint16_t korean, uint16_t english, unsigned seed) {
    // A fixed seed makes the image repeatable: two calls with the same arguments give identical
    // bytes, which the tests use to build input and expectation separately.
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(LIB_SIZE);
    for (auto& b : bytes) b = uint8_t(rng());
    // Counts are stored low byte first, whatever the host's byte order; 256 becomes the bytes 0,
    // 1.
    bytes[0] = uint8_t(korean), bytes[1] = uint8_t(korean >> 8);
    bytes[2] = uint8_t(english), bytes[3] = uint8_t(english >> 8);
    return bytes;
}

// Slot offsets in the file, as the format lays them out.
size_t picture_offset(int area, int slot) { return 4 + 11520 * size_t(area) + 192 * size_t(slot); }
// Names start after both picture areas, at 4 + 2 * 11520 = 23044. Slot 59 of area 0 lies at 23811
// and slot 0 of area 1 follows 13 bytes later, at 23824.
size_t name_offset(int area, int slot) { return 23044 + 780 * size_t(area) + 13 * size_t(slot); }

// A library image with the slots past its counts emptied, as the program loads and saves it.
std::vector<uint8_t> free_slots_cleared(std::vector<uint8_t> bytes) {
    for (int area = 0; area < 2; ++area) {
        // The shift binds tighter than the OR, so this reads low | (high << 8). Capping at 60
        // means that a larger count leaves nothing to clear.
        int n = std::min(60, bytes[size_t(2 * area)] | bytes[size_t(2 * area + 1)] << 8);
        for (int slot = n; slot < 60; ++slot) {
            std::fill_n(bytes.begin() + long(picture_offset(area, slot)), 192, 0);
            std::fill_n(bytes.begin() + long(name_offset(area, slot)), 13, 0);
        }
    }
    return bytes;
}

// The directory is a member, so it is created before SetUp and outlives TearDown; both resets run
// while it still exists. The tests count on finding empty lists after the reset.
class FontLibrary : public ::testing::Test {
protected:
    void SetUp() override { reset_machine(); }
    void TearDown() override { reset_machine(); }
    TempDir dir;
};

TEST_F(FontLibrary, StartsEmptyAndTheBlockSitsOutsideTheHeap) {
    EXPECT_EQ(block_bytes(), std::vector<uint8_t>(LIB_SIZE, 0));
    // The + 1 turns the strict comparison into "at most": the block may end exactly where the far
    // heap begins.
    EXPECT_LT(FONT_LIST_ADDRESS.linear() + LIB_SIZE, FAR_HEAP_BASE + 1);
    EXPECT_EQ(entry_picture(1, 2).linear(), FONT_LIST_ADDRESS.linear() + picture_offset(1, 2));
}

// The bytes behind a name's terminator in a used slot travel unchanged; the slots past the
// counts are written as zeros whatever the block held there.
TEST_F(FontLibrary, SaveThenLoadGivesTheSameBytesStaleTailsIncluded) {
    std::vector<uint8_t> image = free_slots_cleared(noisy_library(3, 60, 1));
    // The block gets the noise uncleared while the expected image has Korean slots 3 to 59 zeroed,
    // so the save itself has to blank them. With 60 English entries that area has no free slot.
    set_block(noisy_library(3, 60, 1));
    ASSERT_EQ(save_font_library(), 1);
    EXPECT_EQ(dir.read("VEKFONT.LIB"), image);
    EXPECT_FALSE(dos_exists("vekfont.$$$"));
    EXPECT_EQ(dos_open_handle_count(), 0);

    // Wiping the block first ensures that the bytes compared below come from the file and are not
    // left over from before the save.
    std::memset(&font_list(), 0, LIB_SIZE);
    EXPECT_EQ(load_font_library(), 1);
    EXPECT_EQ(block_bytes(), image);
    EXPECT_EQ(font_list().count[0], 3);
    EXPECT_EQ(font_list().count[1], 60);
    EXPECT_EQ(dos_open_handle_count(), 0);
}

TEST_F(FontLibrary, FileLayoutMatchesTheFormat) {
    FontList& list = font_list();
    list.count[0] = 60;
    list.count[1] = 2;
    std::strcpy(list.names[0][59], "LAST.KOR");
    std::strcpy(list.names[1][0], "FIRST.ENG");
    // Slot 1 rather than 0, and the first and the last byte of a picture, pin down both the stride
    // and the area size: these two land at offsets 196 and 11907.
    list.pictures[0][1][0] = 0xA5;
    list.pictures[1][1][191] = 0x5A;
    ASSERT_EQ(save_font_library(), 1);
    std::vector<uint8_t> f = dir.read("VEKFONT.LIB");
    // Has to be fatal, because the checks below index into the vector at fixed offsets.
    ASSERT_EQ(f.size(), LIB_SIZE);
    EXPECT_EQ(f[0], 60);
    EXPECT_EQ(f[1], 0);
    EXPECT_EQ(f[2], 2);
    EXPECT_EQ(f[3], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[name_offset(0, 59)])), "LAST.KOR");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[name_offset(1, 0)])), "FIRST.ENG");
    EXPECT_EQ(f[picture_offset(0, 1)], 0xA5);
    EXPECT_EQ(f[picture_offset(1, 1) + 191], 0x5A);
}

// Files that are not a library leave the lists as they are.
TEST_F(FontLibrary, OtherLengthsAreIgnored) {
    for (size_t length : {size_t(0), LIB_SIZE - 1, LIB_SIZE + 1, size_t(100)}) {
        std::vector<uint8_t> before = noisy_library(5, 7, 2);
        set_block(before);
        std::vector<uint8_t> file = noisy_library(1, 1, 3);
        // Cutting or padding keeps the valid counts of 1 and 1 in the longer files, so there only
        // the length can be the reason to ignore them. Loading still returns 1.
        file.resize(length, 0x11);
        dir.write("vekfont.lib", file);
        EXPECT_EQ(load_font_library(), 1);
        EXPECT_EQ(block_bytes(), before) << length;
        EXPECT_EQ(dos_open_handle_count(), 0);
    }
}

TEST_F(FontLibrary, MissingLibraryLeavesEmptyLists) {
    EXPECT_EQ(load_font_library(), 1);
    EXPECT_EQ(block_bytes(), std::vector<uint8_t>(LIB_SIZE, 0));
}

// A read error anywhere after the length was accepted empties both lists.
TEST_F(FontLibrary, ReadErrorEmptiesBothLists) {
    dir.write("vekfont.lib", noisy_library(4, 4, 4));
    // The budgets stop the read inside the counts (0 to 3), right after them (4), among the
    // pictures (1000) and one byte before the end.
    for (int32_t budget : {0, 1, 2, 3, 4, 1000, int32_t(LIB_SIZE - 1)}) {
        // The block starts out full of noise, so zeros afterwards prove that the load cleared it
        // and did not merely leave it alone.
        set_block(noisy_library(9, 9, 5));
        dos_faults.read_budget = budget;
        EXPECT_EQ(load_font_library(), 1);
        dos_faults.read_budget = -1;
        EXPECT_EQ(block_bytes(), std::vector<uint8_t>(LIB_SIZE, 0)) << budget;
        EXPECT_EQ(dos_open_handle_count(), 0);
    }
}

// Counts beyond 60 do not fit the lists: the file is treated as damaged.
TEST_F(FontLibrary, CountsAboveSixtyAreRefused) {
    struct Case {
        uint16_t korean, english;
        bool accepted;
    } cases[] = {{60, 60, true}, {0, 0, true}, {61, 0, false}, {0, 61, false}, {65535, 3, false}, {256, 256, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> file = noisy_library(c.korean, c.english, 6);
        dir.write("vekfont.lib", file);
        std::memset(&font_list(), 0, LIB_SIZE);
        load_font_library();
        EXPECT_EQ(block_bytes(), c.accepted ? free_slots_cleared(file) : std::vector<uint8_t>(LIB_SIZE, 0))
            << c.korean << " " << c.english;
    }
}

// Whatever stops the save, the previous library stays byte for byte and no half file is left.
TEST_F(FontLibrary, FailedSaveKeepsThePreviousLibrary) {
    std::vector<uint8_t> old = noisy_library(2, 3, 7);
    dir.write("VEKFONT.LIB", old);
    set_block(noisy_library(10, 11, 8));
    for (int32_t budget : {0, 2, 3, 4, 5000, int32_t(LIB_SIZE - 1)}) {
        dos_faults.write_budget = budget;
        // Cleared on each round so that the ENOSPC below must come from this save and not from the
        // one before.
        dos_errno = 0;
        EXPECT_EQ(save_font_library(), 0) << budget;
        dos_faults.write_budget = -1;
        EXPECT_EQ(dos_errno, ENOSPC);
        EXPECT_EQ(dir.read("VEKFONT.LIB"), old);
        EXPECT_FALSE(dos_exists("vekfont.$$$"));
        EXPECT_EQ(dos_open_handle_count(), 0);
    }
    // With exactly enough room the save goes through.
    dos_faults.write_budget = int32_t(LIB_SIZE);
    EXPECT_EQ(save_font_library(), 1);
    // The block was filled with noise past counts 10 and 11, while a save writes zeros there.
    // Equality therefore also requires the save to blank the free slots in memory.
    EXPECT_EQ(dir.read("VEKFONT.LIB"), block_bytes());
}

// The host file keeps its spelling: a lower-case library is replaced, not joined by a second.
TEST_F(FontLibrary, SaveReplacesTheLibraryUnderItsOwnName) {
    dir.write("vekfont.lib", noisy_library(1, 1, 12));
    std::vector<uint8_t> image = free_slots_cleared(noisy_library(4, 5, 13));
    set_block(image);
    ASSERT_EQ(save_font_library(), 1);
    EXPECT_EQ(dir.read("vekfont.lib"), image);
    // Opened through the host, where a case-sensitive file system would show a second file under
    // the upper-case spelling.
    EXPECT_FALSE(std::ifstream(dir.file("VEKFONT.LIB")).good());
}

TEST_F(FontLibrary, FailedFirstSaveCreatesNoLibrary) {
    dos_faults.write_budget = 100;
    EXPECT_EQ(save_font_library(), 0);
    EXPECT_FALSE(dos_exists("vekfont.lib"));
    EXPECT_FALSE(dos_exists("vekfont.$$$"));
}

TEST_F(FontLibrary, ReadOnlyLibraryIsNotReplaced) {
    std::vector<uint8_t> old = noisy_library(1, 1, 9);
    dir.write("VEKFONT.LIB", old);
    // On POSIX, renaming over a file needs write permission on the directory, not on the file
    // replaced, so the mode alone does not stop a rename; the save still has to refuse.
    ASSERT_EQ(chmod(dir.file("VEKFONT.LIB").c_str(), 0444), 0);
    set_block(noisy_library(5, 5, 10));
    EXPECT_EQ(save_font_library(), 0);
    EXPECT_EQ(dos_errno, EACCES);
    EXPECT_EQ(dir.read("VEKFONT.LIB"), old);
    EXPECT_FALSE(dos_exists("vekfont.$$$"));
}

TEST_F(FontLibrary, ReadOnlyDirectoryKeepsThePreviousLibrary) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
    std::vector<uint8_t> old = noisy_library(1, 2, 11);
    dir.write("VEKFONT.LIB", old);
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    EXPECT_EQ(save_font_library(), 0);
    EXPECT_NE(dos_errno, 0);
    // Restored before the read and before the fixture's directory goes away, since entries cannot
    // be removed from a read-only directory. The checks above are non-fatal, so this line is still
    // reached when they fail.
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(dir.read("VEKFONT.LIB"), old);
}

// Each list as a string of one letter per used slot ('.' for a zero name), for the edit table.
std::string slots(uint16_t area) {
    std::string s;
    for (int i = 0; i < 60; ++i) s += font_list().names[area][i][0] ? font_list().names[area][i][0] : '.';
    return s;
}

// Letters wrap after Z, so slot 26 is A again, but neighbours always differ and a shift by one
// slot shows. Slots from n on are not cleared; callers start from a reset block.
void fill(uint16_t area, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) {
        font_list().names[area][i][0] = char('A' + i % 26);
        std::memset(font_list().pictures[area][i], 'A' + i % 26, 192);
    }
    font_list().count[area] = n;
}

// A gap moves the slots from the index up by one and leaves the old entry in place for the caller
// to overwrite: ABC with a gap at 1 becomes ABBC. At the count nothing moves, and the new slot is
// counted though still empty. Full lists and indexes past the count give 0 and no change. The
// result column is compared for gaps only.
TEST_F(FontLibrary, GapAndDeleteTable) {
    const std::string dots(60, '.');
    auto pad = [&](std::string s) { return s + dots.substr(s.size()); };
    std::string full;
    for (int i = 0; i < 60; ++i) full += char('A' + i % 26);
    std::string first59 = full.substr(0, 59);
    struct Case {
        const char* what;
        bool gap;  // open a gap, else delete
        uint16_t count, index;
        uint16_t result, count_after;
        std::string after;
    } cases[] = {
        {"gap at 0 of 3 doubles slot 0", true, 3, 0, 1, 4, pad("AABC")},
        {"gap in the middle", true, 3, 1, 1, 4, pad("ABBC")},
        {"gap at the count appends", true, 3, 3, 1, 4, pad("ABC")},
        {"gap beyond the count", true, 3, 4, 0, 3, pad("ABC")},
        {"gap at 59 of 59 moves nothing", true, 59, 59, 1, 60, first59 + "."},
        {"gap in a full list", true, 60, 10, 0, 60, full},
        {"gap at index 60", true, 59, 60, 0, 59, first59 + "."},
        {"gap in an empty list", true, 0, 0, 1, 1, dots},
        {"delete the first", false, 3, 0, 0, 2, pad("BC")},
        {"delete the last", false, 3, 2, 0, 2, pad("AB")},
        {"delete at the count", false, 3, 3, 0, 3, pad("ABC")},
        {"delete beyond the count", false, 3, 40, 0, 3, pad("ABC")},
        {"delete slot 59 of a full list", false, 60, 59, 0, 59, first59 + "."},
        {"delete slot 0 of a full list", false, 60, 0, 0, 59, full.substr(1) + "."},
    };
    for (const Case& c : cases) {
        for (uint16_t area : {0, 1}) {
            reset_machine();
            fill(area, c.count);
            // Five entries in the other area reveal an edit that spills over the border between
            // the two; its count and all 780 name bytes must stay the same.
            fill(uint16_t(1 - area), 5);
            std::vector<uint8_t> other_names(font_list().names[1 - area][0], font_list().names[1 - area][0] + 780);
            if (c.gap) EXPECT_EQ(open_entry_gap(area, c.index), c.result) << c.what;
            else delete_entry(area, c.index);
            EXPECT_EQ(font_list().count[area], c.count_after) << c.what;
            EXPECT_EQ(slots(area), c.after) << c.what;
            // Pictures travel with their names.
            for (int i = 0; i < 60; ++i) {
                // Maps the expected letter to the picture's fill byte, with '.' standing for an
                // empty slot's zero.
                uint8_t expect = uint8_t(c.after[size_t(i)] == '.' ? 0 : c.after[size_t(i)]);
                ASSERT_EQ(font_list().pictures[area][i][0], expect) << c.what << " slot " << i;
                ASSERT_EQ(font_list().pictures[area][i][191], expect) << c.what << " slot " << i;
            }
            EXPECT_EQ(font_list().count[1 - area], 5);
            EXPECT_EQ(std::vector<uint8_t>(font_list().names[1 - area][0], font_list().names[1 - area][0] + 780), other_names);
        }
    }
}

TEST_F(FontLibrary, DeleteZeroesSlot59Completely) {
    fill(0, 60);
    // Fills all 13 bytes, terminator included. slots() looks at first letters only, so the table
    // above would not notice a slot 59 whose tail survived the delete.
    std::memset(font_list().names[0][59], 'Z', 13);
    delete_entry(0, 5);
    EXPECT_EQ(std::vector<uint8_t>(font_list().names[0][59], font_list().names[0][59] + 13), std::vector<uint8_t>(13, 0));
    EXPECT_EQ(font_list().names[0][58][0], 'Z');
}

}  // namespace
