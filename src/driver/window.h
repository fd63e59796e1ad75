// The window back end (SDL2), for tools and tests that look at it from outside.
#pragma once

#include <cstdint>
#include <functional>

// Called after every present with the framebuffer generation now on the screen.
void window_set_present_hook(std::function<void(uint64_t generation)> hook);
// The X11 window id of the open window; 0 when none is open or the display is not X11.
unsigned long window_x11_id();
