// libFuzzer target: vekfont.lib of any content and length read at start-up, then the list
// edits at indexes taken from the input and a save. The lists must never hold a count above
// 60, a file that is not taken must leave them empty and be kept as VEKFONT.BAK by the save,
// slots past the counts must be empty, and a save must write the block back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

#include "app/font_library.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "platform/far_memory.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::vector<uint8_t> block() {
    const auto* p = reinterpret_cast<const uint8_t*>(&font_list());
    return std::vector<uint8_t>(p, p + FONT_LIBRARY_SIZE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    far_memory_reset();
    dos_files_reset();
    dos_paths_reset();
    font_library_reset();
    std::remove("VEKFONT.BAK");
    {
        std::ofstream out("VEKFONT.LIB", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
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
    std::ifstream in("VEKFONT.LIB", std::ios::binary);
    std::vector<uint8_t> saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    check(saved == block());
    check(!dos_exists("VEKFONT.$$$"));
    // A library that was not taken is kept, byte for byte, before it is replaced.
    std::ifstream kept("VEKFONT.BAK", std::ios::binary);
    check(taken != kept.good());
    if (!taken) {
        std::vector<uint8_t> backup((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
        check(backup == std::vector<uint8_t>(data, data + size));
    }
    return 0;
}
