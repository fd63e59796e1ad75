// In the page every driver shows on the page: there is no other display, terminal or key
// script. A driver made for another back end is shown there all the same, and the console says so.
#include <cstdio>

#include "driver/backend.h"
#include "driver/web/backend_web.h"

std::unique_ptr<DriverBackend> make_backend(const drvimg::Settings& settings) {
    if (settings.backend != drvimg::Backend::web)
        std::fprintf(stderr, "vekvideo: a %s driver in the web page; showing it on the page\n",
                     drvimg::backend_name(settings.backend));
    return make_web_backend(settings);
}
