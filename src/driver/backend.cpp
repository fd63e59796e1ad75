#include "driver/backend.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

std::unique_ptr<DriverBackend> make_backend(const drvimg::Settings& settings) {
    std::unique_ptr<DriverBackend> backend;
    switch (settings.backend) {
        case drvimg::Backend::window:
            // Without a display server SDL would only try and complain; go straight on.
            if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) backend = make_window_backend(settings);
            break;
        case drvimg::Backend::terminal: backend = make_terminal_backend(settings); break;
        case drvimg::Backend::headless: break;
        case drvimg::Backend::web: break;  // only the page's own build has it
    }
    if (backend || settings.backend == drvimg::Backend::headless) return backend ? std::move(backend) : make_headless_backend(settings);
    // A window driver started where there is no display: the terminal still serves a user at
    // a terminal; only without one is there nothing to show.
    if (settings.backend == drvimg::Backend::window && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "vekvideo: no window can be opened here; drawing in the terminal\n");
        return make_terminal_backend(settings);
    }
    std::fprintf(stderr, "vekvideo: the %s back end is not available here; running headless\n",
                 drvimg::backend_name(settings.backend));
    return make_headless_backend(settings);
}
