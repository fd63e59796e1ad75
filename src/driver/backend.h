// A back end shows the driver's framebuffer somewhere and feeds the substitute PC's keyboard
// and speaker: a window, a terminal, or nothing at all (headless).
#pragma once

#include <memory>

#include "driver/framebuffer.h"
#include "driver/image_format.h"

class DriverBackend {
public:
    virtual ~DriverBackend() = default;
    // drv_init_screen: take the display; the framebuffer lives as long as the back end is open.
    virtual void open(Framebuffer& fb) = 0;
    // drv_restore_screen: give the display back.
    virtual void close() = 0;
};

// The back end the settings ask for; the headless one when that kind is not built here.
std::unique_ptr<DriverBackend> make_backend(const drvimg::Settings& settings);

std::unique_ptr<DriverBackend> make_headless_backend(const drvimg::Settings& settings);
// nullptr where the kind is not available in this build.
std::unique_ptr<DriverBackend> make_window_backend(const drvimg::Settings& settings);
std::unique_ptr<DriverBackend> make_terminal_backend(const drvimg::Settings& settings);
