#include "screen/video_driver.h"

#include "platform/dos_files.h"

constinit VideoDriverState video_driver_state;

// idle_hook lives in the program's code, below the memory the allocator hands out.
const FarPtr IDLE_HOOK_ADDRESS{0x0010, 0x0800};

namespace {

// The load block: 256 bytes below the image and 16 more to absorb the paragraph rounding.
constexpr uint32_t LOAD_BLOCK_EXTRA = 272;

// A byte of the image by its offset in the file: the image lies at drvimg::ORIGIN.
FarPtr image_at(uint32_t file_offset) { return FarPtr{uint16_t(drvimg::ORIGIN + file_offset), video_driver.load_paragraph}; }

}  // namespace

uint16_t load_video_driver(const char* file_name) {
    VideoDriver& d = video_driver;
    d.hangul_glyph_table = far_alloc(HANGUL_GLYPH_TABLE_SIZE);
    if (d.hangul_glyph_table.is_null()) return 0;
    d.english_font_buffer = far_alloc(ENGLISH_FONT_BUFFER_SIZE);
    if (d.english_font_buffer.is_null()) return 0;
    d.symbol_font_buffer = far_alloc(SYMBOL_FONT_BUFFER_SIZE);
    if (d.symbol_font_buffer.is_null()) return 0;

    DosHandle file = dos_open_read(file_name);
    if (file == DOS_NO_HANDLE) return 0;
    int32_t length = dos_file_length(file);
    // A file outside these bounds does not fit the header layout or one 64 KB segment.
    if (length < int32_t(DRIVER_MIN_LENGTH) || length > int32_t(DRIVER_MAX_LENGTH)) {
        dos_close(file);
        return 0;
    }
    d.block = far_alloc(uint32_t(length) + LOAD_BLOCK_EXTRA);
    if (d.block.is_null()) {
        dos_close(file);
        return 0;
    }
    d.load_paragraph = uint16_t(d.block.segment + d.block.offset / 16 + 1);
    uint8_t* image = far_bytes(image_at(0), uint32_t(length));
    int32_t got = image ? dos_read(file, image, uint16_t(length)) : -1;
    dos_close(file);
    if (got != length) return 0;  // an error, or a file that shrank while it was read

    uint16_t cols = far_read16(image_at(drvimg::LAST_COL)), rows = far_read16(image_at(drvimg::LAST_ROW));
    // A smaller screen cannot show the fixed layout, and its row arithmetic wraps around (a list
    // view of last_row - 3 rows never ends); a larger one does not fit the window records.
    if (cols < DRIVER_MIN_LAST_COL || rows < DRIVER_MIN_LAST_ROW || cols > DRIVER_MAX_LAST_COL ||
        rows > DRIVER_MAX_LAST_ROW)
        return 0;
    // Calls through entries that name no operation would do nothing: no screen, no keys, and
    // a program waiting for ever.
    if (!drvimg::entries_valid(image, uint32_t(length))) return 0;
    last_col = cols;
    last_row = rows;
    center_col = last_col >> 1;
    center_row = last_row >> 1;
    d.attribute = image_at(drvimg::ATTRIBUTE);
    // An entry holds the segment offset of its stub.
    for (int slot = 0; slot < DRIVER_ENTRY_COUNT; ++slot)
        d.entries[slot] = FarPtr{far_read16(image_at(drvimg::ENTRIES + 2 * uint32_t(slot))), d.load_paragraph};
    far_write_ptr(image_at(drvimg::HANGUL_TABLE_PTR), d.hangul_glyph_table);
    far_write_ptr(image_at(drvimg::ENGLISH_FONT_PTR), d.english_font_buffer);
    far_write_ptr(image_at(drvimg::SYMBOL_FONT_PTR), d.symbol_font_buffer);
    far_write_ptr(image_at(drvimg::IDLE_HOOK_PTR), IDLE_HOOK_ADDRESS);
    return 1;
}
