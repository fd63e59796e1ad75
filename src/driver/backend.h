// A back end shows the driver's framebuffer somewhere and feeds the substitute PC's keyboard
// and speaker: a window, a terminal, or nothing at all (headless).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "driver/framebuffer.h"
#include "driver/image_format.h"

// One drawing call as the driver carried it out: the operation's name, its four words, the
// attribute it drew with and, for drv_save_region and drv_restore_region, the region image.
struct DrawCall {
    std::string_view operation;
    uint16_t a = 0, b = 0, c = 0, d = 0;
    bool inverse = false;
    const uint8_t* image = nullptr;
    uint32_t image_size = 0;
};

class DriverBackend {
public:
    virtual ~DriverBackend() = default;
    // drv_init_screen: take the display; the framebuffer lives as long as the back end is open.
    virtual void open(Framebuffer& fb) = 0;
    // drv_restore_screen: give the display back.
    virtual void close() = 0;
    // Told after every drawing call while the display is taken, for a back end that keeps its
    // own account of what each cell shows (the terminal's text mode names characters by it).
    virtual void drew(const DrawCall&) {}
};

// The back end the settings ask for; the headless one when that kind is not built here.
std::unique_ptr<DriverBackend> make_backend(const drvimg::Settings& settings);

std::unique_ptr<DriverBackend> make_headless_backend(const drvimg::Settings& settings);
// nullptr where the kind is not available in this build.
std::unique_ptr<DriverBackend> make_window_backend(const drvimg::Settings& settings);
std::unique_ptr<DriverBackend> make_terminal_backend(const drvimg::Settings& settings);
