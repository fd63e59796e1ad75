#include "driver/backend.h"

// The terminal back end is not built yet.
std::unique_ptr<DriverBackend> make_terminal_backend(const drvimg::Settings&) { return nullptr; }
