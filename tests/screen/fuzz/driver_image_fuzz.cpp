// libFuzzer target: vekvideo.drv of any content and length, loaded with more or less memory,
// then the driver's operations called through the loaded entry table with any arguments. A
// loaded driver must report a screen of the sizes the program can use, with its buffers and
// entries wired as the image says; no operation may touch memory outside the substitute PC's.
//
// Input: byte 0 = memory (0: the whole, else that many KiB above the buffers), a 16-bit image
// length, the image, then operations of 11 bytes: kind, four 16-bit arguments, and a byte that
// picks the image pointer of the save and restore operations. The back end is kept headless.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/headless/headless.h"
#include "driverformat/image_format.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos_files.h"
#include "platform/far_memory.h"
#include "screen/driver_calls.h"
#include "screen/video_driver.h"
#include "support/machine.h"

namespace {

struct KeysNotExpected {};

// The window records hold 8-bit corners.
constexpr uint16_t LARGEST_LAST_CELL = 255;

// Our settings name the back end; any other than headless would take this process's terminal
// or open a window.
std::string headless_only(std::string image) {
    if (image.size() > drvimg::SETTINGS + 5 && image.compare(drvimg::SETTINGS, 4, drvimg::MAGIC, 4) == 0 &&
        image[drvimg::SETTINGS + 5] != char(drvimg::Backend::headless))
        image[drvimg::SETTINGS + 5] = char(drvimg::Backend::headless);
    return image;
}

FarPtr image_pointer(uint8_t pick, FarPtr buffer) {
    switch (pick % 4) {
        case 0: return buffer;
        case 1: return buffer.advanced(pick);
        case 2: return FarPtr{uint16_t(pick * 997), uint16_t(0xFFFF - pick)};  // past the arena
        default: return FarPtr{uint16_t(pick), uint16_t(pick * 251)};
    }
}

void run_operations(FuzzInput& in) {
    FarPtr buffer = far_alloc(30000);
    drv_init_screen();
    while (in.remaining() >= 11) {
        uint8_t kind = in.byte();
        uint16_t a = in.word(), b = in.word(), c = in.word(), d = in.word();
        FarPtr image = image_pointer(in.byte(), buffer);
        switch (kind % 14) {
            case 0: drv_clear_screen(); break;
            case 1: drv_put_char(a, b, c); break;
            case 2: drv_put_hangul(a, b, c); break;
            case 3: drv_flip_english_cursor(a, b); break;
            case 4: drv_flip_hangul_cursor(a, b); break;
            case 5: drv_save_region(a, b, c, d, image); break;
            case 6: drv_restore_region(a, b, c, d, image); break;
            case 7: drv_invert_region(a, b, c, d); break;
            case 8: drv_clear_region(a, b, c, d); break;
            case 9: drv_shadow_right(a, b, c, d); break;
            case 10: drv_shadow_bottom(a, b, c, d); break;
            case 11: drv_shadow_corner(a, b, c, d); break;
            case 12: drv_attribute = a; break;
            default: drv_restore_screen(); drv_init_screen(); break;
        }
    }
    drv_restore_screen();
}

std::string seed(uint8_t memory, const std::vector<uint8_t>& image, const std::string& ops) {
    std::string s{char(memory), char(image.size() & 0xFF), char(image.size() >> 8)};
    return s + std::string(image.begin(), image.end()) + ops;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    drvimg::Settings thirty;
    thirty.rows = 30;
    std::vector<uint8_t> good = drvimg::build(drvimg::Settings{});
    std::vector<uint8_t> header_only(good.begin(), good.begin() + 98);
    std::string ops;
    const uint8_t args[][11] = {{1, 10, 0, 5, 0, 'A', 0, 0, 0, 0}, {5, 2, 0, 2, 0, 40, 0, 12, 0, 0},
                                {6, 2, 0, 2, 0, 40, 0, 12, 0, 0},  {2, 78, 0, 24, 0, 0x88, 0x61, 0, 0, 0},
                                {7, 0, 0, 0, 0, 79, 0, 24, 0, 0},  {5, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2}};
    for (const auto& op : args) ops += std::string(reinterpret_cast<const char*>(op), 11);
    fuzz_write_seeds_if_asked({seed(0, good, ops), seed(0, drvimg::build(thirty), ops), seed(0, header_only, ops),
                               seed(70, good, ops), seed(1, good, "")});
    fuzz_work_directory(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    uint8_t memory = in.byte();
    std::string image = headless_only(in.bytes(in.word()));

    reset_machine();
    if (memory != 0) far_memory_reset(HANGUL_GLYPH_TABLE_SIZE + ENGLISH_FONT_BUFFER_SIZE + SYMBOL_FONT_BUFFER_SIZE +
                                      uint32_t(memory) * 1024);
    headless_set_script("");
    headless_set_script_end([] { throw KeysNotExpected{}; });
    fuzz_write_file("VEKVIDEO.DRV", image);
    uint16_t loaded = load_video_driver("vekvideo.drv");
    fuzz_check(dos_open_handle_count() == 0, "no file left open");
    fuzz_check(loaded == 0 || loaded == 1, "a 0/1 result");
    if (loaded != 1) return 0;

    fuzz_check(image.size() >= DRIVER_MIN_LENGTH && image.size() <= DRIVER_MAX_LENGTH, "a length the loader takes");
    fuzz_check(last_col >= DRIVER_MIN_LAST_COL && last_col <= LARGEST_LAST_CELL, "columns the program can use");
    fuzz_check(last_row >= DRIVER_MIN_LAST_ROW && last_row <= LARGEST_LAST_CELL, "rows the program can use");
    fuzz_check(center_col == last_col / 2 && center_row == last_row / 2, "the centre");
    const VideoDriver& d = video_driver;
    fuzz_check(!d.hangul_glyph_table.is_null() && !d.english_font_buffer.is_null() && !d.symbol_font_buffer.is_null(),
               "the three buffers");
    FarPtr base{0, d.load_paragraph};
    fuzz_check(far_read_ptr(base.advanced(0x152)) == d.hangul_glyph_table &&
                   far_read_ptr(base.advanced(0x156)) == d.english_font_buffer &&
                   far_read_ptr(base.advanced(0x15A)) == d.symbol_font_buffer,
               "the buffers' far pointers in the image");
    for (int slot = 0; slot < DRIVER_ENTRY_COUNT; ++slot)
        fuzz_check(d.entries[slot] == FarPtr{far_read16(base.advanced(0x116 + 2 * uint32_t(slot))), d.load_paragraph},
                   "the entries as the image gives them");
    try {
        run_operations(in);
    } catch (const KeysNotExpected&) {
        fuzz_check(false, "a driver operation waited for a key");
    }
    return 0;
}
