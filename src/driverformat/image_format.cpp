/*
 * Writes the driver image as a byte vector and reads it back. build fills the fixed header, then
 * appends one stub per entry slot and records in the entry table where each one starts.
 * entries_valid follows that table back to the stubs, and read_settings decodes the settings bytes
 * of the header. Both readers rely on the offsets build writes to, so a change of layout has to
 * reach both sides.
 */
#include "driverformat/image_format.h"

#include <cstring>

namespace drvimg {

const char* const ENTRY_NAMES[ENTRY_COUNT] = {
    nullptr,
    "drv_init_screen",
    "drv_restore_screen",
    "drv_clear_screen",
    "drv_put_char",
    "drv_put_hangul",
    "drv_flip_english_cursor",
    "drv_flip_hangul_cursor",
    nullptr,
    nullptr,
    "drv_save_region",
    "drv_restore_region",
    "drv_invert_region",
    "drv_clear_region",
    "drv_shadow_right",
    "drv_shadow_bottom",
    "drv_shadow_corner",
};

namespace {

// Low byte first, the order in which entries_valid puts an entry together: 0x0162 is stored as 62
// 01. The caller keeps at + 1 inside b.
void put16(std::vector<uint8_t>& b, uint32_t at, uint16_t v) {
    b[at] = uint8_t(v & 0xFF);
    b[at + 1] = uint8_t(v >> 8);
}

void put_rgb(std::vector<uint8_t>& b, uint32_t at, Rgb c) {
    b[at] = c.r;
    b[at + 1] = c.g;
    b[at + 2] = c.b;
}

Rgb get_rgb(const uint8_t* b, uint32_t at) { return Rgb{b[at], b[at + 1], b[at + 2]}; }

}  // namespace

std::vector<uint8_t> build(const Settings& s) {
    std::vector<uint8_t> image(STUBS, 0);
    image[0] = 'V';
    image[1] = 'D';
    put16(image, LAST_COL, 79);
    put16(image, LAST_ROW, uint16_t(s.rows - 1));
    put16(image, ATTRIBUTE, 0);
    std::memcpy(&image[SETTINGS], MAGIC, 4);
    image[SETTINGS + 4] = VERSION;
    image[SETTINGS + 5] = uint8_t(s.backend);
    image[SETTINGS + 6] = s.rows;
    image[SETTINGS + 7] = s.scale;
    put_rgb(image, COLOURS, s.background);
    put_rgb(image, COLOURS + 3, s.foreground);
    put_rgb(image, COLOURS + 6, s.shadow);
    // A stub is the magic, the slot number and the operation's name; the never-called slots
    // share one that names nothing.
    for (uint32_t slot = 0; slot < ENTRY_COUNT; ++slot) {
        const char* name = ENTRY_NAMES[slot] ? ENTRY_NAMES[slot] : "never_called";
        // Taken before the stub is appended, while the size still marks its start. Slot 0 gets
        // 0x100 + 0x62 = 0x162; its stub takes 4 + 1 + 13 = 18 bytes, so slot 1 gets 0x174.
        put16(image, ENTRIES + 2 * slot, uint16_t(ORIGIN + image.size()));
        image.insert(image.end(), STUB_MAGIC, STUB_MAGIC + 4);
        image.push_back(uint8_t(slot));
        image.insert(image.end(), name, name + std::strlen(name) + 1);
    }
    return image;
}

bool entries_valid(const uint8_t* image, uint32_t length) {
    if (length < STUBS) return false;
    for (uint32_t slot = 0; slot < ENTRY_COUNT; ++slot) {
        const char* name = ENTRY_NAMES[slot];
        if (!name) continue;
        uint32_t offset = uint32_t(image[ENTRIES + 2 * slot] | image[ENTRIES + 2 * slot + 1] << 8);
        uint32_t stub_size = 5 + uint32_t(std::strlen(name)) + 1;
        // Each test guards the unsigned subtraction in the next one from wrapping, so a wild
        // offset is refused before any stub byte is read.
        if (offset < ORIGIN || offset - ORIGIN > length || length - (offset - ORIGIN) < stub_size) return false;
        const uint8_t* stub = image + (offset - ORIGIN);
        if (std::memcmp(stub, STUB_MAGIC, 4) != 0 || stub[4] != slot) return false;
        // The closing zero is compared too, so a longer name that only begins alike is refused.
        if (std::memcmp(stub + 5, name, stub_size - 5) != 0) return false;
    }
    return true;
}

bool read_settings(const uint8_t* image, uint32_t length, Settings* s) {
    if (length < STUBS || std::memcmp(image + SETTINGS, MAGIC, 4) != 0) return false;
    if (image[SETTINGS + 4] != VERSION) return false;
    uint8_t backend = image[SETTINGS + 5];
    // s is written only past this last test, so a refused image leaves it unchanged. The bound is
    // the highest Backend value and must move if one is added after it.
    if (backend > uint8_t(Backend::web)) return false;
    s->backend = Backend(backend);
    s->rows = image[SETTINGS + 6];
    s->scale = image[SETTINGS + 7] ? image[SETTINGS + 7] : 1;
    s->background = get_rgb(image, COLOURS);
    s->foreground = get_rgb(image, COLOURS + 3);
    s->shadow = get_rgb(image, COLOURS + 6);
    return true;
}

const char* backend_name(Backend b) {
    switch (b) {
        case Backend::headless: return "headless";
        case Backend::window: return "window";
        case Backend::terminal: return "terminal";
        case Backend::web: return "web";
    }
    return "?";
}

}  // namespace drvimg
