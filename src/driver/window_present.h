// How the window shows the framebuffer. Where the system gives the window a surface of its own
// (X11: a shared-memory image), only the cells that changed are scaled into it and sent, and no
// GL renderer is loaded, which keeps the start fast, the memory small and a blinking cursor
// cheap. Elsewhere (Wayland) an SDL renderer shows the whole frame each time.
//
// The picture is scaled by the largest whole number that fits the window and centred, so the
// pixels stay sharp at any size; the border around it is black.
#pragma once

#include <memory>

#include "driver/framebuffer.h"
#include "driver/image_format.h"

struct SDL_Window;

class WindowPresenter {
public:
    virtual ~WindowPresenter() = default;
    // Shows what changed in fb since the last call (and forgets those changes); the whole
    // window when whole is set or its size changed.
    virtual void present(Framebuffer& fb, bool whole) = 0;
    // "surface" or "renderer", for the figures of the benchmark.
    virtual const char* kind() const = 0;
};

// nullptr, with SDL's error set, when the window can be shown neither way; fb gives the
// picture's size.
// renderer_only skips the window's surface.
std::unique_ptr<WindowPresenter> make_window_presenter(SDL_Window* window, const drvimg::Settings& settings,
                                                       const Framebuffer& fb, bool renderer_only = false);
