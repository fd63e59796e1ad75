// libFuzzer target: the English font, line glyph and symbol font loaders on files of any
// content and length, with read errors injected. A loaded file must land byte for byte where
// its format puts it, and nowhere else; a refused one must leave the buffers as they were and
// no file open.
//
// Input: byte 0 = loader (0 English, 1 line glyphs, 2 symbols) and length (bits 2-3: the
// accepted lengths, else the length of the rest), byte 1 = a read error after that many
// 64-byte blocks (0: none), then the file's first bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fonts/english_fonts.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos_files.h"
#include "platform/far_memory.h"
#include "screen/video_driver.h"
#include "support/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Loader {
    uint16_t (*load)(const char*);
    size_t lengths[2];
    size_t read;         // bytes of the file that are used
    bool symbol_buffer;  // where they go: the symbol buffer, or the English buffer at `at`
    size_t at;
};
const Loader LOADERS[3] = {
    {load_english_font, {4096, 2048}, 2048, false, 0},
    {load_line_glyphs, {320, 320}, 320, false, 2048},
    {load_symbol_font, {37664, 37664}, 37664, true, 0},
};

FUZZ_ORACLE Bytes buffers() {
    const uint8_t* e = far_bytes(video_driver.english_font_buffer, ENGLISH_FONT_BUFFER_SIZE);
    const uint8_t* s = far_bytes(video_driver.symbol_font_buffer, SYMBOL_FONT_BUFFER_SIZE);
    Bytes out(e, e + ENGLISH_FONT_BUFFER_SIZE);
    out.insert(out.end(), s, s + SYMBOL_FONT_BUFFER_SIZE);
    return out;
}

FUZZ_ORACLE void fill_buffers() {
    uint8_t* e = far_bytes(video_driver.english_font_buffer, ENGLISH_FONT_BUFFER_SIZE);
    uint8_t* s = far_bytes(video_driver.symbol_font_buffer, SYMBOL_FONT_BUFFER_SIZE);
    for (size_t k = 0; k < ENGLISH_FONT_BUFFER_SIZE; ++k) e[k] = uint8_t(k * 5 + 1);
    for (size_t k = 0; k < SYMBOL_FONT_BUFFER_SIZE; ++k) s[k] = uint8_t(k * 3 + 2);
}

std::string seed(uint8_t choice, uint8_t faults, size_t n) {
    std::string s{char(choice), char(faults)};
    for (size_t k = 0; k < n; ++k) s += char(k * 37 + choice);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_write_seeds_if_asked({seed(0, 0, 4096), seed(4, 0, 2048), seed(1, 0, 320), seed(2, 0, 37664),
                               seed(12, 0, 2049), seed(13, 0, 319), seed(14, 0, 37696), seed(0, 3, 4096),
                               seed(2, 200, 37664)});
    fuzz_work_directory(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    uint8_t choice = in.byte(), faults = in.byte();
    const Loader& loader = LOADERS[(choice & 3) % 3];
    std::string file = in.rest();
    size_t length_choice = (choice >> 2) & 3;
    if (length_choice < 2) file.resize(loader.lengths[length_choice], '\0');

    reset_machine();
    fuzz_check(load_test_driver() == 1, "the test driver loads");
    fill_buffers();
    Bytes expected = buffers();
    fuzz_write_file("X.FNT", file);
    if (faults != 0) dos_faults.read_budget = int32_t(faults - 1) * 64;

    bool valid = file.size() == loader.lengths[0] || file.size() == loader.lengths[1];
    uint16_t loaded = loader.load("X.FNT");
    dos_faults = DosFaults{};
    fuzz_check(dos_open_handle_count() == 0, "no file left open");
    fuzz_check(loaded == 0 || loaded == 1, "a 0/1 result");
    bool read_error = faults != 0 && size_t(faults - 1) * 64 < loader.read;
    if (!read_error) fuzz_check(loaded == (valid ? 1 : 0), "the accepted lengths load, no other");
    if (loaded == 1) {
        fuzz_check(valid, "only a file of an accepted length loads");
        size_t to = (loader.symbol_buffer ? ENGLISH_FONT_BUFFER_SIZE : 0) + loader.at;
        std::memcpy(&expected[to], file.data(), loader.read);
        fuzz_check(buffers() == expected, "the file is where its format puts it, nothing else changed");
    } else if (!valid) {
        fuzz_check(buffers() == expected, "a refused file leaves the buffers");
    }
    return 0;
}
