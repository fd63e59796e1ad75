#include "driver/backend.h"
#include "driver/window.h"

// This build has no SDL2: there is no window back end.
std::unique_ptr<DriverBackend> make_window_backend(const drvimg::Settings&) { return nullptr; }
void window_set_present_hook(std::function<void(uint64_t)>) {}
unsigned long window_x11_id() { return 0; }
