// libFuzzer target: vekfont.lib of any content and length read at start-up, then the list
// edits at indexes taken from the input and a save. The lists must never hold a count above
// 60, a file that is not taken must leave them empty and be kept as VEKFONT.BAK by the save,
// slots past the counts must be empty, and a save must write the block back byte for byte.
// The library lies in the target's work directory (tmpfs where there is one).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/font_library.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "platform/far_memory.h"

namespace {

void check(bool ok) { fuzz_check(ok, "library"); }

std::string library(uint16_t korean, uint16_t english, char fill) {
    std::string lib(FONT_LIBRARY_SIZE, fill);
    lib[0] = char(korean & 0xFF);
    lib[1] = char(korean >> 8);
    lib[2] = char(english & 0xFF);
    lib[3] = char(english >> 8);
    return lib;
}

std::vector<uint8_t> block() {
    const auto* p = reinterpret_cast<const uint8_t*>(&font_list());
    return std::vector<uint8_t>(p, p + FONT_LIBRARY_SIZE);
}

}  // namespace

// Seeds: an empty library, a full one, counts just past the limit, a library with edits and a
// short one.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_write_seeds_if_asked({library(0, 0, 0), library(60, 60, 0x41), library(61, 0, 0x42),
                               library(3, 59, 0x43) + std::string("\x02\x00\x03\x3b\x00\x01\x01\x00", 8),
                               library(1, 1, 0).substr(0, FONT_LIBRARY_SIZE - 1)});
    fuzz_work_directory(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    far_memory_reset();
    dos_files_reset();
    dos_paths_reset();
    font_library_reset();
    std::remove("VEKFONT.BAK");
    fuzz_write_file("VEKFONT.LIB", std::string(reinterpret_cast<const char*>(data), size));
    check(load_font_library() == 1);
    check(dos_open_handle_count() == 0);
    std::vector<uint8_t> loaded = block();
    check(font_list().count[0] <= FONT_SLOTS && font_list().count[1] <= FONT_SLOTS);
    for (uint16_t a = 0; a < FONT_AREAS; ++a)
        for (uint16_t i = font_list().count[a]; i < FONT_SLOTS; ++i) {
            check(font_list().names[a][i][0] == 0);
            check(font_list().pictures[a][i][0] == 0 && font_list().pictures[a][i][FONT_PICTURE_SIZE - 1] == 0);
        }
    // Taken: the counts and every used slot as the file holds them.
    bool taken = size == FONT_LIBRARY_SIZE && std::memcmp(loaded.data(), data, 4) == 0;
    for (uint16_t a = 0; taken && a < FONT_AREAS; ++a) {
        size_t n = font_list().count[a];
        taken = std::memcmp(font_list().pictures[a], data + 4 + 11520 * a, n * FONT_PICTURE_SIZE) == 0 &&
                std::memcmp(font_list().names[a], data + 23044 + 780 * a, n * FONT_NAME_SIZE) == 0;
    }
    check(taken || loaded == std::vector<uint8_t>(FONT_LIBRARY_SIZE, 0));

    // Edits at indexes from the bytes after the library's size, alternating areas.
    for (size_t i = FONT_LIBRARY_SIZE; i + 1 < size && i < FONT_LIBRARY_SIZE + 64; i += 2) {
        uint16_t area = uint16_t(data[i] & 1), index = uint16_t(data[i + 1] % 64);
        if (data[i] & 2) open_entry_gap(area, index);
        else delete_entry(area, index);
        check(font_list().count[area] <= FONT_SLOTS);
    }
    for (size_t i = 0; i < 16 && i < size; ++i) {
        uint16_t area = uint16_t(data[i] & 1), index = uint16_t(data[i] >> 1);
        if (data[i] & 0x80) open_entry_gap(area, index);
        else delete_entry(area, index);
        check(font_list().count[area] <= FONT_SLOTS);
    }

    check(save_font_library() == 1);
    std::string saved = fuzz_read_file("VEKFONT.LIB");
    check(std::vector<uint8_t>(saved.begin(), saved.end()) == block());
    check(!dos_exists("VEKFONT.$$$"));
    // A library that was not taken is kept, byte for byte, before it is replaced.
    std::FILE* kept = std::fopen("VEKFONT.BAK", "rb");
    check(taken != (kept != nullptr));
    if (kept) std::fclose(kept);
    if (!taken) check(fuzz_read_file("VEKFONT.BAK") == std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
