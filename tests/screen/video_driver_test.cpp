// Loading vekvideo.drv: geometry, the load paragraph, the entry table and the pointer slots.
#include <gtest/gtest.h>

#include "driverformat/image_format.h"
#include "platform/far_memory.h"
#include "screen/video_driver.h"
#include "support/machine.h"

namespace {

std::vector<uint8_t> driver_image() {
    drvimg::Settings s;
    s.backend = drvimg::Backend::headless;
    return drvimg::build(s);
}

uint16_t get(const std::vector<uint8_t>& image, int slot) {
    return uint16_t(image[0x16 + 2 * slot] | image[0x17 + 2 * slot] << 8);
}

void set(std::vector<uint8_t>& image, int slot, uint16_t offset) {
    image[0x16 + 2 * slot] = uint8_t(offset), image[0x17 + 2 * slot] = uint8_t(offset >> 8);
}

}  // namespace

class VideoDriverLoad : public ::testing::Test {
protected:
    void SetUp() override { reset_machine(); }
    void TearDown() override { reset_machine(); }
    TempDir dir;
};

TEST_F(VideoDriverLoad, CentreValuesComeFromTheHeader) {
    std::vector<uint8_t> image = driver_image();
    image[2] = 79, image[3] = 0, image[4] = 24, image[5] = 0;
    dir.write("vekvideo.drv", image);
    ASSERT_EQ(load_video_driver("vekvideo.drv"), 1);
    EXPECT_EQ(last_col, 79);
    EXPECT_EQ(last_row, 24);
    EXPECT_EQ(center_col, 39);
    EXPECT_EQ(center_row, 12);
}

// Whatever the allocator's alignment, the image starts at offset 0x100 of the first paragraph
// boundary after the block's start.
TEST_F(VideoDriverLoad, LoadParagraphLiesOneToSixteenBytesAfterTheBlock) {
    std::vector<uint8_t> image = driver_image();
    dir.write("vekvideo.drv", image);
    for (uint32_t shift = 0; shift < 16; shift += 4) {
        reset_machine();
        if (shift) far_alloc(shift);  // moves every later block by shift bytes
        ASSERT_EQ(load_video_driver("vekvideo.drv"), 1);
        uint32_t block = video_driver.block.linear();
        uint32_t paragraph = uint32_t(video_driver.load_paragraph) * 16;
        EXPECT_GE(paragraph - block, 1u) << shift;
        EXPECT_LE(paragraph - block, 16u) << shift;
        const uint8_t* loaded = far_bytes(FarPtr{0x100, video_driver.load_paragraph}, 0x52);
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + 0x52, loaded)) << shift;
        EXPECT_EQ(video_driver.attribute, (FarPtr{0x106, video_driver.load_paragraph}));
    }
}

TEST_F(VideoDriverLoad, EntryTableAndPointerSlotsWhateverTheFileHeld) {
    std::vector<uint8_t> image = driver_image();
    std::fill(image.begin() + 0x52, image.begin() + 0x62, 0xEE);
    dir.write("vekvideo.drv", image);
    ASSERT_EQ(load_video_driver("vekvideo.drv"), 1);
    uint16_t seg = video_driver.load_paragraph;
    for (int slot = 0; slot < DRIVER_ENTRY_COUNT; ++slot) {
        uint16_t offset = uint16_t(image[0x16 + 2 * slot] | image[0x17 + 2 * slot] << 8);
        EXPECT_EQ(video_driver.entries[slot], (FarPtr{offset, seg})) << slot;
    }
    EXPECT_EQ(far_read_ptr(FarPtr{0x152, seg}), video_driver.hangul_glyph_table);
    EXPECT_EQ(far_read_ptr(FarPtr{0x156, seg}), video_driver.english_font_buffer);
    EXPECT_EQ(far_read_ptr(FarPtr{0x15A, seg}), video_driver.symbol_font_buffer);
    EXPECT_EQ(far_read_ptr(FarPtr{0x15E, seg}), IDLE_HOOK_ADDRESS);
}

TEST_F(VideoDriverLoad, FailuresReturnZero) {
    // Missing file: the font buffers were allocated first.
    EXPECT_EQ(load_video_driver("vekvideo.drv"), 0);
    EXPECT_FALSE(video_driver.symbol_font_buffer.is_null());
    // Lengths that do not fit the header or one segment; the bounds themselves load.
    for (size_t length : {size_t(0), size_t(97), size_t(65264)}) {
        reset_machine();
        dir.write("vekvideo.drv", std::vector<uint8_t>(length, 0));
        EXPECT_EQ(load_video_driver("vekvideo.drv"), 0) << length;
    }
    reset_machine();
    std::vector<uint8_t> longest = driver_image();
    longest.resize(65263, 0);
    dir.write("vekvideo.drv", longest);
    EXPECT_EQ(load_video_driver("vekvideo.drv"), 1);
    // Not enough memory for the image after the buffers.
    reset_machine();
    far_memory_reset(31616 + 4096 + 37696 + 100);
    dir.write("vekvideo.drv", driver_image());
    EXPECT_EQ(load_video_driver("vekvideo.drv"), 0);
}

// A screen too small for the fixed main screen (whose list view of last_row - 3 rows would
// never end below 4 rows), too wide for the windows' 8-bit corners, or too tall for the file
// selector's windows in the 30,000-byte save area is refused.
TEST_F(VideoDriverLoad, ScreenOutsideTheLayoutIsRefused) {
    struct Case {
        uint16_t last_col, last_row, result;
    } cases[] = {
        {79, 24, 1}, {79, 29, 1},  {255, 29, 1},  {78, 24, 0},    {79, 23, 0},  {79, 3, 0},
        {0, 0, 0},   {256, 24, 0}, {79, 30, 0},   {79, 39, 0},    {255, 255, 0}, {79, 65535, 0},
    };
    for (const Case& c : cases) {
        reset_machine();
        std::vector<uint8_t> image = driver_image();
        image[2] = uint8_t(c.last_col), image[3] = uint8_t(c.last_col >> 8);
        image[4] = uint8_t(c.last_row), image[5] = uint8_t(c.last_row >> 8);
        dir.write("vekvideo.drv", image);
        EXPECT_EQ(load_video_driver("vekvideo.drv"), c.result) << c.last_col << " x " << c.last_row;
    }
}

// A driver whose entries name no operation of ours (a header-only file, a zeroed or damaged
// entry table, slots swapped, a driver made for another system) would leave the program
// running with no screen and no keyboard: it is refused like a missing one.
TEST_F(VideoDriverLoad, EntriesThatNameNoOperationAreRefused) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"header only, 98 bytes", [](std::vector<uint8_t>& i) { i.resize(98); }},
        {"header only, 99 bytes", [](std::vector<uint8_t>& i) { i.resize(99); }},
        {"entry table zeroed", [](std::vector<uint8_t>& i) { std::fill(i.begin() + 0x16, i.begin() + 0x38, 0); }},
        {"initialisation entry past the end", [](std::vector<uint8_t>& i) { set(i, 1, 0xFFF0); }},
        {"initialisation entry below the image", [](std::vector<uint8_t>& i) { set(i, 1, 0x0080); }},
        {"initialisation entry beside its stub", [](std::vector<uint8_t>& i) { set(i, 1, uint16_t(get(i, 1) + 1)); }},
        {"slots 1 and 2 swapped", [](std::vector<uint8_t>& i) {
             uint16_t a = get(i, 1), b = get(i, 2);
             set(i, 1, b), set(i, 2, a);
         }},
        {"every entry at the restore stub", [](std::vector<uint8_t>& i) {
             uint16_t restore = get(i, 2);
             for (int slot = 0; slot < 17; ++slot) set(i, slot, restore);
         }},
        {"last stub cut short", [](std::vector<uint8_t>& i) { i.resize(i.size() - 3); }},
        {"stub name changed", [](std::vector<uint8_t>& i) { i[get(i, 4) - 0x100 + 5] = 'x'; }},
    };
    for (const Case& c : cases) {
        reset_machine();
        std::vector<uint8_t> image = driver_image();
        c.damage(image);
        dir.write("vekvideo.drv", image);
        EXPECT_EQ(load_video_driver("vekvideo.drv"), 0) << c.what;
    }
    // The never-called slots may hold anything.
    reset_machine();
    std::vector<uint8_t> image = driver_image();
    set(image, 0, 0xFFFF), set(image, 8, 0), set(image, 9, 0x1234);
    dir.write("vekvideo.drv", image);
    EXPECT_EQ(load_video_driver("vekvideo.drv"), 1);
}
