#include "driver/driver.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "driver/backend.h"
#include "driver/operations.h"

namespace {

enum class Op : uint8_t {
    none,
    init_screen,
    restore_screen,
    clear_screen,
    put_char,
    put_hangul,
    flip_english_cursor,
    flip_hangul_cursor,
    save_region,
    restore_region,
    invert_region,
    clear_region,
    shadow,
};

// Which operation a stub name stands for.
struct NamedOp {
    std::string_view name;
    Op op;
};
constexpr NamedOp NAMED_OPS[] = {
    {"drv_init_screen", Op::init_screen},
    {"drv_restore_screen", Op::restore_screen},
    {"drv_clear_screen", Op::clear_screen},
    {"drv_put_char", Op::put_char},
    {"drv_put_hangul", Op::put_hangul},
    {"drv_flip_english_cursor", Op::flip_english_cursor},
    {"drv_flip_hangul_cursor", Op::flip_hangul_cursor},
    {"drv_save_region", Op::save_region},
    {"drv_restore_region", Op::restore_region},
    {"drv_invert_region", Op::invert_region},
    {"drv_clear_region", Op::clear_region},
    {"drv_shadow_right", Op::shadow},
    {"drv_shadow_bottom", Op::shadow},
    {"drv_shadow_corner", Op::shadow},
};

// The stub name of an operation (the first of the names that share it).
std::string_view op_name(Op op) {
    for (const NamedOp& named : NAMED_OPS)
        if (named.op == op) return named.name;
    return {};
}

// What a stub must hold to name an operation: the magic, any slot byte, the name and its
// terminator, compared as 32 bytes under a mask so that a call costs no search and no
// variable-length compare; the stub is compared on every call, so a changed image is never
// misread.
constexpr uint32_t STUB_HEADER = 5;  // the magic and the slot number
constexpr uint32_t STUB_COMPARED = 32;
constexpr uint32_t MAX_NAME = 40;

struct CachedEntry {
    uint16_t offset = 0;
    Op op = Op::none;
    uint64_t want[4] = {}, mask[4] = {};
};
constexpr size_t ENTRY_CACHE = 32;

bool stub_matches(const uint8_t* stub, const CachedEntry& e) {
    uint64_t differ = 0;
    for (int i = 0; i < 4; ++i) {
        uint64_t word;
        std::memcpy(&word, stub + 8 * i, sizeof word);
        differ |= (word ^ e.want[i]) & e.mask[i];
    }
    return differ == 0;
}

CachedEntry cache_entry(uint16_t offset, const uint8_t* stub, size_t name_length, Op op) {
    CachedEntry e;
    e.offset = offset;
    e.op = op;
    uint8_t want[STUB_COMPARED] = {}, mask[STUB_COMPARED] = {};
    size_t used = STUB_HEADER + name_length + 1;
    std::memcpy(want, stub, used);
    std::memset(mask, 0xFF, used);
    mask[4] = 0;  // the slot byte does not decide the operation
    std::memcpy(e.want, want, sizeof want);
    std::memcpy(e.mask, mask, sizeof mask);
    return e;
}

struct DriverState {
    uint16_t segment = 0;
    drvimg::Settings settings;
    std::unique_ptr<Framebuffer> fb;
    std::unique_ptr<DriverBackend> backend;
    bool open = false;
    CachedEntry entries[ENTRY_CACHE];
};

// Constant-initialised, so that reaching it on every call costs no initialisation check.
std::unique_ptr<DriverState> driver_state;

std::unique_ptr<DriverState>& state_slot() { return driver_state; }

FarPtr image_field(uint16_t segment, uint32_t file_offset) {
    return FarPtr{uint16_t(drvimg::ORIGIN + file_offset), segment};
}

// The driver wakes up on its first call: it learns its geometry and settings from its own image.
DriverState& state_for(uint16_t segment) {
    auto& s = state_slot();
    if (!s || s->segment != segment) {
        if (s && s->open && s->backend) s->backend->close();
        s = std::make_unique<DriverState>();
        s->segment = segment;
        uint16_t cols = uint16_t(far_read16(image_field(segment, drvimg::LAST_COL)) + 1);
        uint16_t rows = uint16_t(far_read16(image_field(segment, drvimg::LAST_ROW)) + 1);
        if (cols == 0 || cols > 256) cols = 80;
        if (rows == 0 || rows > 256) rows = 25;
        const uint8_t* header = far_bytes(image_field(segment, 0), drvimg::STUBS);
        if (!header || !drvimg::read_settings(header, drvimg::STUBS, &s->settings)) s->settings = drvimg::Settings{};
        s->fb = std::make_unique<Framebuffer>(cols, rows);
    }
    return *s;
}

FontBuffers fonts_of(const DriverState& s) {
    return FontBuffers{far_read_ptr(image_field(s.segment, drvimg::HANGUL_TABLE_PTR)),
                       far_read_ptr(image_field(s.segment, drvimg::ENGLISH_FONT_PTR)),
                       far_read_ptr(image_field(s.segment, drvimg::SYMBOL_FONT_PTR))};
}

// Only the glyph operations read font pointers, each only those it draws from.
DrawContext context(DriverState& s, Op op) {
    FontBuffers fonts;
    if (op == Op::put_char) {
        fonts.english_font = far_read_ptr(image_field(s.segment, drvimg::ENGLISH_FONT_PTR));
    } else if (op == Op::put_hangul) {
        fonts.hangul_table = far_read_ptr(image_field(s.segment, drvimg::HANGUL_TABLE_PTR));
        fonts.symbol_font = far_read_ptr(image_field(s.segment, drvimg::SYMBOL_FONT_PTR));
    }
    bool inverse = far_read16(image_field(s.segment, drvimg::ATTRIBUTE)) & 1;
    return DrawContext{*s.fb, fonts, inverse};
}

// The operation of the stub at entry, none when entry points at no stub of ours.
Op find_op(DriverState& s, FarPtr entry) {
    CachedEntry& cached = s.entries[entry.offset % ENTRY_CACHE];
    if (const uint8_t* stub = far_bytes(entry, STUB_COMPARED))
        if (cached.op != Op::none && cached.offset == entry.offset && stub_matches(stub, cached)) return cached.op;
    const uint8_t* stub = far_bytes(entry, STUB_HEADER + MAX_NAME);
    if (!stub || std::memcmp(stub, drvimg::STUB_MAGIC, 4) != 0) return Op::none;
    const char* text = reinterpret_cast<const char*>(stub + STUB_HEADER);
    size_t n = strnlen(text, MAX_NAME);
    if (n == MAX_NAME) return Op::none;
    std::string_view name(text, n);
    for (const NamedOp& named : NAMED_OPS)
        if (named.name == name) {
            if (STUB_HEADER + n + 1 <= STUB_COMPARED) cached = cache_entry(entry.offset, stub, n, named.op);
            return named.op;
        }
    return Op::none;
}

}  // namespace

void driver_dispatch(FarPtr entry, const DriverArgs& a) {
    // A stub names no operation unless it lies in the image of its segment.
    const uint8_t* magic = far_bytes(entry, 4);
    if (!magic || std::memcmp(magic, drvimg::STUB_MAGIC, 4) != 0) return;
    DriverState& s = state_for(entry.segment);
    Op op = find_op(s, entry);
    if (op == Op::none) return;
    DrawContext c = context(s, op);

    switch (op) {
        case Op::none: break;
        case Op::init_screen:
            if (!s.open) {
                s.backend = make_backend(s.settings);
                s.backend->open(*s.fb);
                s.open = true;
            }
            break;
        case Op::restore_screen:
            if (s.open) {
                s.backend->close();
                s.backend.reset();
                s.open = false;
            }
            break;
        case Op::clear_screen: op_clear_screen(c); break;
        case Op::put_char: op_put_char(c, a.a, a.b, a.c); break;
        case Op::put_hangul: op_put_hangul(c, a.a, a.b, a.c); break;
        case Op::flip_english_cursor: op_flip_english_cursor(c, a.a, a.b); break;
        case Op::flip_hangul_cursor: op_flip_hangul_cursor(c, a.a, a.b); break;
        case Op::save_region:
            if (uint8_t* image = far_bytes(a.image, region_image_size(a.a, a.b, a.c, a.d)))
                op_save_region(c, a.a, a.b, a.c, a.d, image);
            break;
        case Op::restore_region:
            if (const uint8_t* image = far_bytes(a.image, region_image_size(a.a, a.b, a.c, a.d)))
                op_restore_region(c, a.a, a.b, a.c, a.d, image);
            break;
        case Op::invert_region: op_invert_region(c, a.a, a.b, a.c, a.d); break;
        case Op::clear_region: op_clear_region(c, a.a, a.b, a.c, a.d); break;
        case Op::shadow: op_shadow_region(c, a.a, a.b, a.c, a.d); break;
    }
    // A back end that keeps its own record of what each cell shows (the terminal's) hears of
    // every call drawn while it holds the screen.
    if (s.open && s.backend) {
        bool region = op == Op::save_region || op == Op::restore_region;
        uint32_t size = region ? region_image_size(a.a, a.b, a.c, a.d) : 0;
        const uint8_t* image = region ? far_bytes(a.image, size) : nullptr;
        s.backend->drew(DrawCall{op_name(op), a.a, a.b, a.c, a.d, c.inverse, image, image ? size : 0});
    }
}

Framebuffer* driver_framebuffer() {
    auto& s = state_slot();
    return s ? s->fb.get() : nullptr;
}

bool driver_screen_open() {
    auto& s = state_slot();
    return s && s->open;
}

const drvimg::Settings* driver_settings() {
    auto& s = state_slot();
    return s ? &s->settings : nullptr;
}

FontBuffers driver_font_buffers() {
    auto& s = state_slot();
    if (!s) return FontBuffers{};
    return fonts_of(*s);
}

void driver_reset() {
    auto& s = state_slot();
    if (s && s->open && s->backend) s->backend->close();
    s.reset();
}
