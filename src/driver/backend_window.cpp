#include "driver/backend.h"

// The SDL2 window back end is not built yet.
std::unique_ptr<DriverBackend> make_window_backend(const drvimg::Settings&) { return nullptr; }
