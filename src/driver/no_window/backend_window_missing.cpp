#include "driver/backend.h"
#include "driver/window.h"

// This build has no SDL2: there is no window back end.
std::unique_ptr<DriverBackend> make_window_backend(const drvimg::Settings&) { return nullptr; }
void window_set_present_hook(std::function<void(uint64_t)>) {}
unsigned long window_x11_id() { return 0; }
const std::string& window_backend_failure() {
    static const std::string text = "this build has no window back end (SDL2 was not found)";
    return text;
}
void window_use_renderer(bool) {}
