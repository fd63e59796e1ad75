// The layout of vekvideo.drv, shared by the driver and divovevo.
//
// The image expects to lie at offset 0x100 of its segment. The program reads the screen
// geometry, the attribute word and the 17 entry offsets, and writes four far pointers; the
// bytes it does not read carry our settings. Each entry offset points at a stub inside the
// image that names the operation, which the dispatcher looks up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drvimg {

// File offsets (segment offset less 0x100).
constexpr uint32_t LAST_COL = 0x02;
constexpr uint32_t LAST_ROW = 0x04;
constexpr uint32_t ATTRIBUTE = 0x06;
constexpr uint32_t SETTINGS = 0x08;      // 14 bytes of ours
constexpr uint32_t ENTRIES = 0x16;       // 17 entry offsets
constexpr uint32_t ENTRY_COUNT = 17;
constexpr uint32_t COLOURS = 0x38;       // 26 bytes of ours
constexpr uint32_t HANGUL_TABLE_PTR = 0x52;
constexpr uint32_t ENGLISH_FONT_PTR = 0x56;
constexpr uint32_t SYMBOL_FONT_PTR = 0x5A;
constexpr uint32_t IDLE_HOOK_PTR = 0x5E;
constexpr uint32_t STUBS = 0x62;         // first stub
constexpr uint32_t ORIGIN = 0x100;       // segment offset of file byte 0

constexpr char MAGIC[4] = {'V', 'K', 'D', 'V'};
constexpr char STUB_MAGIC[4] = {'V', 'K', 'O', 'P'};
constexpr uint8_t VERSION = 1;

enum class Backend : uint8_t { headless = 0, window = 1, terminal = 2, web = 3 };

struct Rgb {
    uint8_t r, g, b;
};

struct Settings {
    Backend backend = Backend::headless;
    uint8_t rows = 25;            // 25 or 30 text rows of 80 columns
    uint8_t scale = 2;            // window pixels per framebuffer pixel
    Rgb background{0x10, 0x18, 0x40};
    Rgb foreground{0xE0, 0xE0, 0xD0};
    Rgb shadow{0x50, 0x50, 0x60};
};

// The operations in entry-slot order; nullptr for the slots the program never calls.
extern const char* const ENTRY_NAMES[ENTRY_COUNT];

std::vector<uint8_t> build(const Settings& settings);
// True when every entry slot the program calls points at the stub of its own operation, whole
// inside the image of length bytes. A header-only file, a zeroed or damaged entry table, slots
// swapped, or a driver made for another system names no operation of ours there: the program
// would run on with a driver that does nothing (no screen, no keyboard).
bool entries_valid(const uint8_t* image, uint32_t length);
// Reads our settings back; false when the bytes are not ours.
bool read_settings(const uint8_t* image, uint32_t length, Settings* settings);
const char* backend_name(Backend b);

}  // namespace drvimg
