// A back end shows the driver's framebuffer somewhere, reads keys there and sounds the PC
// speaker: a window, a terminal, the web page, or nothing at all (headless). It knows nothing
// of the BIOS's hooks: the driver core opens it and wires it to the substitute PC
// (wired_backend.h), and it ends the process only through driver_exit (driver_exit.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "driver/framebuffer.h"
#include "driver/glyphs.h"
#include "driverformat/image_format.h"

// One drawing call as the driver carried it out: the operation's name, its four words, the
// attribute it drew with and, for drv_save_region and drv_restore_region, the region image.
struct DrawCall {
    std::string_view operation;
    uint16_t a = 0, b = 0, c = 0, d = 0;
    bool inverse = false;
    const uint8_t* image = nullptr;
    uint32_t image_size = 0;
};

// What a back end is opened with.
struct BackendScreen {
    Framebuffer& fb;  // lives as long as the back end is open
    // The font buffers the program handed over in the driver image, looked up afresh at each
    // call (a loader may hand over other buffers at any time). Empty where nobody loaded one.
    std::function<FontBuffers()> fonts;
};

class DriverBackend {
public:
    virtual ~DriverBackend() = default;
    // drv_init_screen: take the display.
    virtual void open(const BackendScreen& screen) = 0;
    // drv_restore_screen: give the display back. A second call does nothing.
    virtual void close() = 0;
    // While open, asked for keys when the BIOS buffer is found empty: deliver pending events
    // into the buffer; when there are none, wait until one arrives or until the next timer
    // tick, whichever is first.
    virtual void wait_for_input() = 0;
    // While open, when the program looks again right after it took a key, still at work on
    // it: deliver the events already pending, without drawing or waiting (nothing, for a back
    // end whose keys come only when the program waits).
    virtual void deliver_pending() {}
    // While open, the PC speaker's tones.
    virtual void play_tone(uint16_t frequency_hz, uint16_t duration_ms) = 0;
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
