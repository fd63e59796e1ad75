// Loading vekvideo.drv: the three font buffers the driver draws from, the image, the screen
// geometry, the entry table and the attribute word.
#pragma once

#include <cstdint>

#include "driverformat/font_buffers.h"
#include "driverformat/image_format.h"
#include "platform/far_memory.h"

// The header and the entry table, up to the first stub.
constexpr uint32_t DRIVER_MIN_LENGTH = drvimg::STUBS;
constexpr uint32_t DRIVER_MAX_LENGTH = 65263;
constexpr int DRIVER_ENTRY_COUNT = int(drvimg::ENTRY_COUNT);
// The screen the driver reports must hold the fixed main screen (80 x 25 cells at least) and
// fit the 8-bit corners of the window records. Beyond 30 rows the deepest nesting of windows
// (the file selector with a message over it) would not fit the 30,000-byte window save area.
constexpr uint16_t DRIVER_MIN_LAST_COL = 79;
constexpr uint16_t DRIVER_MIN_LAST_ROW = 24;
constexpr uint16_t DRIVER_MAX_LAST_COL = 255;
constexpr uint16_t DRIVER_MAX_LAST_ROW = 29;

struct VideoDriver {
    FarPtr block;                 // the allocated block: file length + 272 bytes
    uint16_t load_paragraph = 0;  // file byte 0 lies at load_paragraph:0100
    FarPtr attribute;             // the attribute word, load_paragraph:0106
    FarPtr entries[DRIVER_ENTRY_COUNT];
    FarPtr hangul_glyph_table;
    FarPtr english_font_buffer;
    FarPtr symbol_font_buffer;
};

// The loaded driver and the screen it reports; nothing loaded and no screen at power-on.
struct VideoDriverState {
    VideoDriver video_driver;
    uint16_t last_col = 0, last_row = 0;      // the last column and row of the screen
    uint16_t center_col = 0, center_row = 0;  // half of them, rounded down
};
extern VideoDriverState video_driver_state;

inline constexpr VideoDriver& video_driver = video_driver_state.video_driver;
inline constexpr uint16_t& last_col = video_driver_state.last_col;
inline constexpr uint16_t& last_row = video_driver_state.last_row;
inline constexpr uint16_t& center_col = video_driver_state.center_col;
inline constexpr uint16_t& center_row = video_driver_state.center_row;

// Where the program's idle_hook routine lies; the loader hands it to the driver.
extern const FarPtr IDLE_HOOK_ADDRESS;

// 1 when the driver is loaded and wired, 0 on any failure (nothing is reported), a header whose
// screen is smaller than 80 x 25 or larger than 256 x 30 cells among them, and an image whose
// entries do not point at the stubs of their operations (a driver that is not ours).
uint16_t load_video_driver(const char* file_name);
