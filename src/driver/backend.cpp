#include "driver/backend.h"

#include <cstdio>

std::unique_ptr<DriverBackend> make_backend(const drvimg::Settings& settings) {
    std::unique_ptr<DriverBackend> backend;
    switch (settings.backend) {
        case drvimg::Backend::window: backend = make_window_backend(settings); break;
        case drvimg::Backend::terminal: backend = make_terminal_backend(settings); break;
        case drvimg::Backend::headless: break;
    }
    if (!backend && settings.backend != drvimg::Backend::headless)
        std::fprintf(stderr, "vekvideo: the %s back end is not available here; running headless\n",
                     drvimg::backend_name(settings.backend));
    if (!backend) backend = make_headless_backend(settings);
    return backend;
}
