#include "driver/backend.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "driver/window.h"

std::unique_ptr<DriverBackend> make_backend(const drvimg::Settings& settings) {
    std::unique_ptr<DriverBackend> backend;
    switch (settings.backend) {
        case drvimg::Backend::window:
            // It says itself why it cannot open a window (no DISPLAY, no server answering there).
            backend = make_window_backend(settings);
            break;
        case drvimg::Backend::terminal: backend = make_terminal_backend(settings); break;
        case drvimg::Backend::headless: break;
        case drvimg::Backend::web: break;  // only the page's own build has it
    }
    if (backend || settings.backend == drvimg::Backend::headless) return backend ? std::move(backend) : make_headless_backend(settings);
    // A window driver started where there is no display: the terminal still serves a user at
    // a terminal; only without one is there nothing to show.
    bool window = settings.backend == drvimg::Backend::window;
    std::string why = window ? "no window: " + window_backend_failure() : std::string("the ") +
                                   drvimg::backend_name(settings.backend) + " back end is not available here";
    if (window && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "vekvideo: %s; drawing in this terminal instead\n", why.c_str());
        return make_terminal_backend(settings);
    }
    std::fprintf(stderr, "vekvideo: %s; running headless: nothing is shown and keys come only from VEK_KEYS\n",
                 why.c_str());
    return make_headless_backend(settings);
}
