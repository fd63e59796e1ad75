// divovevo: makes the video driver vekvideo.drv for the user's display.
//
//   divovevo [--backend headless|window|terminal|web] [--rows 25|30] [--scale N] [-o FILE] [--replace]

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "driverformat/image_format.h"
#include "platform/host_write.h"

namespace {

void usage(FILE* out) {
    std::fputs("usage: divovevo [--backend headless|window|terminal|web] [--rows 25|30] [--scale N] [-o FILE] [--replace]\n"
               "Writes the video driver (default vekvideo.drv in the current directory): whole or not at\n"
               "all, and only as a regular file or a new one. A driver of ours under the name is replaced;\n"
               "any other file (another program's driver, ...) only with --replace.\n",
               out);
}

bool parse_number(const char* text, long lo, long hi, long* value) {
    // Read whole: strtol would also pass over leading white space and a '+'.
    if (!std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < lo || v > hi) return false;
    *value = v;
    return true;
}

// Whether a regular file under the name is a driver divovevo made (any back end, any version
// whose entries still name our operations). Only a regular file is opened: a FIFO could hold
// the read for ever (the writer refuses it anyway).
bool driver_of_ours(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 65536) return false;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The mark alone, not read_settings, which takes only this version's settings.
    return bytes.size() >= drvimg::STUBS &&
           std::memcmp(bytes.data() + drvimg::SETTINGS, drvimg::MAGIC, sizeof drvimg::MAGIC) == 0 &&
           drvimg::entries_valid(bytes.data(), uint32_t(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    drvimg::Settings settings;
    settings.backend = drvimg::Backend::window;
    std::string output = "vekvideo.drv";
    bool replace = false;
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
        } else if (arg == "--replace") {
            replace = true;
        } else if (arg == "-h" || arg == "--help") {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "divovevo: unknown argument '%s'\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }
    // A file of the user's under the name (the old DOS package's own driver, anything) is
    // replaced only when asked for; a driver we made is made again.
    // (A FIFO, a directory, ... under the name is the writer's to refuse.)
    struct stat st;
    bool taken = lstat(output.c_str(), &st) == 0;
    bool regular = stat(output.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (regular && !replace && !driver_of_ours(output)) {
        std::fprintf(stderr, "divovevo: %s is there and is no driver divovevo made; it is replaced only with --replace\n",
                     output.c_str());
        return 1;
    }
    std::vector<uint8_t> image = drvimg::build(settings);
    std::string why;
    if (!host_write_file(output, image.data(), image.size(), &why, taken)) {
        std::fprintf(stderr, "divovevo: %s\n", why.c_str());
        return 1;
    }
    std::printf("divovevo: wrote %s (%zu bytes): %s back end, 80 x %u text cells of 8 x 16 pixels",
                output.c_str(), image.size(), drvimg::backend_name(settings.backend), settings.rows);
    if (settings.backend == drvimg::Backend::window) std::printf(", window scale %u", settings.scale);
    std::printf("\n");
    return 0;
}
