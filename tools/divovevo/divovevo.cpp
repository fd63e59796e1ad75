// divovevo: makes the video driver vekvideo.drv for the user's display.
//
//   divovevo [--backend headless|window|terminal|web] [--rows 25|30] [--scale N] [-o FILE]

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driverformat/image_format.h"
#include "platform/host_write.h"

namespace {

void usage(FILE* out) {
    std::fputs("usage: divovevo [--backend headless|window|terminal|web] [--rows 25|30] [--scale N] [-o FILE]\n"
               "Writes the video driver (default vekvideo.drv in the current directory): whole or not at\n"
               "all, and only as a regular file or a new one.\n",
               out);
}

bool parse_number(const char* text, long lo, long hi, long* value) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < lo || v > hi) return false;
    *value = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    drvimg::Settings settings;
    settings.backend = drvimg::Backend::window;
    std::string output = "vekvideo.drv";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "divovevo: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        long n = 0;
        if (arg == "--backend") {
            std::string b = value();
            if (b == "headless") settings.backend = drvimg::Backend::headless;
            else if (b == "window") settings.backend = drvimg::Backend::window;
            else if (b == "terminal") settings.backend = drvimg::Backend::terminal;
            else if (b == "web") settings.backend = drvimg::Backend::web;
            else {
                std::fprintf(stderr, "divovevo: unknown back end '%s' (headless, window, terminal or web)\n", b.c_str());
                return 2;
            }
        } else if (arg == "--rows") {
            if (!parse_number(value(), 25, 30, &n) || (n != 25 && n != 30)) {
                std::fprintf(stderr, "divovevo: --rows takes 25 or 30\n");
                return 2;
            }
            settings.rows = uint8_t(n);
        } else if (arg == "--scale") {
            if (!parse_number(value(), 1, 8, &n)) {
                std::fprintf(stderr, "divovevo: --scale takes a whole number from 1 to 8\n");
                return 2;
            }
            settings.scale = uint8_t(n);
        } else if (arg == "-o" || arg == "--output") {
            output = value();
        } else if (arg == "-h" || arg == "--help") {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "divovevo: unknown argument '%s'\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }
    std::vector<uint8_t> image = drvimg::build(settings);
    std::string why;
    if (!host_write_file(output, image.data(), image.size(), &why)) {
        std::fprintf(stderr, "divovevo: %s\n", why.c_str());
        return 1;
    }
    std::printf("divovevo: wrote %s (%zu bytes): %s back end, 80 x %u text cells of 8 x 16 pixels",
                output.c_str(), image.size(), drvimg::backend_name(settings.backend), settings.rows);
    if (settings.backend == drvimg::Backend::window) std::printf(", window scale %u", settings.scale);
    std::printf("\n");
    return 0;
}
