#include "driver/driver.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "driver/backend.h"
#include "driver/operations.h"

namespace {

struct DriverState {
    uint16_t segment = 0;
    drvimg::Settings settings;
    std::unique_ptr<Framebuffer> fb;
    std::unique_ptr<DriverBackend> backend;
    bool open = false;
};

std::unique_ptr<DriverState>& state_slot() {
    static std::unique_ptr<DriverState> s;
    return s;
}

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

DrawContext context(DriverState& s) {
    FontBuffers fonts{far_read_ptr(image_field(s.segment, drvimg::HANGUL_TABLE_PTR)),
                      far_read_ptr(image_field(s.segment, drvimg::ENGLISH_FONT_PTR)),
                      far_read_ptr(image_field(s.segment, drvimg::SYMBOL_FONT_PTR))};
    bool inverse = far_read16(image_field(s.segment, drvimg::ATTRIBUTE)) & 1;
    return DrawContext{*s.fb, fonts, inverse};
}

// The name in the stub at entry, or "" when entry points at no stub of ours.
std::string_view stub_name(FarPtr entry) {
    constexpr uint32_t MAX_NAME = 40;
    const uint8_t* stub = far_bytes(entry, 5 + MAX_NAME);
    if (!stub || std::memcmp(stub, drvimg::STUB_MAGIC, 4) != 0) return {};
    const char* name = reinterpret_cast<const char*>(stub + 5);
    size_t n = strnlen(name, MAX_NAME);
    if (n == MAX_NAME) return {};
    return std::string_view(name, n);
}

}  // namespace

void driver_dispatch(FarPtr entry, const DriverArgs& a) {
    std::string_view name = stub_name(entry);
    if (name.empty()) return;
    DriverState& s = state_for(entry.segment);
    DrawContext c = context(s);
    uint32_t image_size = region_image_size(a.a, a.b, a.c, a.d);

    if (name == "drv_init_screen") {
        if (!s.open) {
            s.backend = make_backend(s.settings);
            s.backend->open(*s.fb);
            s.open = true;
        }
    } else if (name == "drv_restore_screen") {
        if (s.open) {
            s.backend->close();
            s.backend.reset();
            s.open = false;
        }
    } else if (name == "drv_clear_screen") {
        op_clear_screen(c);
    } else if (name == "drv_put_char") {
        op_put_char(c, a.a, a.b, a.c);
    } else if (name == "drv_put_hangul") {
        op_put_hangul(c, a.a, a.b, a.c);
    } else if (name == "drv_flip_english_cursor") {
        op_flip_english_cursor(c, a.a, a.b);
    } else if (name == "drv_flip_hangul_cursor") {
        op_flip_hangul_cursor(c, a.a, a.b);
    } else if (name == "drv_save_region") {
        if (uint8_t* image = far_bytes(a.image, image_size)) op_save_region(c, a.a, a.b, a.c, a.d, image);
    } else if (name == "drv_restore_region") {
        if (const uint8_t* image = far_bytes(a.image, image_size)) op_restore_region(c, a.a, a.b, a.c, a.d, image);
    } else if (name == "drv_invert_region") {
        op_invert_region(c, a.a, a.b, a.c, a.d);
    } else if (name == "drv_clear_region") {
        op_clear_region(c, a.a, a.b, a.c, a.d);
    } else if (name == "drv_shadow_right" || name == "drv_shadow_bottom" || name == "drv_shadow_corner") {
        op_shadow_region(c, a.a, a.b, a.c, a.d);
    } else {
        return;
    }
    if (s.open && s.backend) {
        bool region = name == "drv_save_region" || name == "drv_restore_region";
        const uint8_t* image = region ? far_bytes(a.image, image_size) : nullptr;
        s.backend->drew(DrawCall{name, a.a, a.b, a.c, a.d, c.inverse, image, image ? image_size : 0});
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
    return context(*s).fonts;
}

void driver_reset() {
    auto& s = state_slot();
    if (s && s->open && s->backend) s->backend->close();
    s.reset();
}
