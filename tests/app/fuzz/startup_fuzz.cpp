// libFuzzer target: the whole program started in-process on a vekvideo.drv of any content,
// with the shipped fonts and then any keys. It must end (with the start-up failure status 0 or,
// after leaving, 10) or run out of keys, without a memory error, with no file left open after
// it ended, and it must leave the directory as it was, but for the library F2 writes.
//
// Input: a 16-bit image length, the image (kept headless), then keys (fuzz_support.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/startup.h"
#include "driverformat/image_format.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos_files.h"
#include "screen/video_driver.h"
#include "support/machine.h"

namespace {

namespace fs = std::filesystem;

const char* const FONTS[] = {"VEK.LIN", "VEK.GRF", "VEK.ENG", "VEK.KOR"};

std::string headless_only(std::string image) {
    if (image.size() > drvimg::SETTINGS + 5 && image.compare(drvimg::SETTINGS, 4, drvimg::MAGIC, 4) == 0)
        image[drvimg::SETTINGS + 5] = char(drvimg::Backend::headless);
    return image;
}

FUZZ_ORACLE std::vector<std::string> directory() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string seed(const std::vector<uint8_t>& image, const std::string& keys) {
    std::string s{char(image.size() & 0xFF), char(image.size() >> 8)};
    return s + std::string(image.begin(), image.end()) + fuzz_keys(keys);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::vector<uint8_t> good = drvimg::build(drvimg::Settings{});
    drvimg::Settings thirty;
    thirty.rows = 30;
    std::vector<uint8_t> swapped = good;
    std::swap(swapped[drvimg::ENTRIES + 2], swapped[drvimg::ENTRIES + 4]);
    std::swap(swapped[drvimg::ENTRIES + 3], swapped[drvimg::ENTRIES + 5]);
    fuzz_write_seeds_if_asked({seed(good, "Alt-X y"), seed(drvimg::build(thirty), "Down Ins Enter Esc Esc Alt-X y"),
                               seed(std::vector<uint8_t>(good.begin(), good.begin() + 99), "Alt-X y"),
                               seed(swapped, "Alt-X y"), seed(good, "F10 m f s Enter F2 Alt-X y")});
    fuzz_work_directory(argc, argv);
    for (const char* f : FONTS) fs::copy_file(std::string(VEK_HOME_DIR) + "/" + f, f);
    // The banners go to standard output, which libFuzzer does not need.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    std::string image = headless_only(in.bytes(in.word()));
    reset_machine();
    std::remove("VEKFONT.LIB");
    fuzz_write_file("VEKVIDEO.DRV", image);
    const std::vector<std::string> before = directory();
    fuzz_feed_keys(&in, 400);
    try {
        int status = vekfont_main();
        fuzz_check(status == 0 || status == 10, "a start-up failure or the user's leaving");
        fuzz_check(dos_open_handle_count() == 0, "no file left open");
    } catch (const FuzzKeysEnded&) {
    }
    std::vector<std::string> after = directory();
    std::erase(after, "VEKFONT.LIB");
    fuzz_check(after == before, "nothing in the directory but the library changed");
    for (const char* f : FONTS)
        fuzz_check(fs::file_size(f) == fs::file_size(std::string(VEK_HOME_DIR) + "/" + f), "the fonts are as they were");
    return 0;
}
