// The window back end (SDL2), for tools and tests that look at it from outside.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Called after every present with the framebuffer generation now on the screen.
void window_set_present_hook(std::function<void(uint64_t generation)> hook);
// The X11 window id of the open window; 0 when none is open or the display is not X11.
unsigned long window_x11_id();
// Why make_window_backend gave no back end, in a few words for the user ("no display server
// answered at DISPLAY=:9"); empty after a success.
const std::string& window_backend_failure();
// For tests: show the next windows through an SDL renderer, as where the system gives a window
// no surface of its own (Wayland), instead of the window's surface.
void window_use_renderer(bool on);
