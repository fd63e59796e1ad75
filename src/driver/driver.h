// Our video driver as the program meets it: calls through the entry table of the loaded image
// arrive at driver_dispatch, which finds the operation named by the stub the entry points at.
#pragma once

#include <cstdint>

#include "driver/framebuffer.h"
#include "driver/glyphs.h"
#include "driverformat/image_format.h"
#include "platform/far_memory.h"

// The arguments of one driver call: up to four words and a far image pointer.
struct DriverArgs {
    uint16_t a = 0, b = 0, c = 0, d = 0;
    FarPtr image;
};

// Runs the operation whose stub lies at entry (load paragraph : entry offset). A call whose
// stub names no operation does nothing.
void driver_dispatch(FarPtr entry, const DriverArgs& args);

// For tests and tools: the screen of the running driver (nullptr before its first call),
// whether its back end holds the display, and a way back to the unloaded state.
Framebuffer* driver_framebuffer();
bool driver_screen_open();
const drvimg::Settings* driver_settings();
// The font buffers the program handed over in the image (null pointers before loading).
FontBuffers driver_font_buffers();
void driver_reset();
