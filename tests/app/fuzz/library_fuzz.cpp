// libFuzzer target: vekfont.lib of any content and length read at start-up, then the list
// edits at indexes taken from the input and a save. The lists must never hold a count above
// 60, a file that is not taken must leave them empty, and a save must write the block back
// byte for byte.
#include <cstddef>
#include <cstdint>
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
    {
        std::ofstream out("VEKFONT.LIB", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    check(load_font_library() == 1);
    check(dos_open_handle_count() == 0);
    std::vector<uint8_t> loaded = block();
    bool taken = size == FONT_LIBRARY_SIZE && std::memcmp(loaded.data(), data, size) == 0;
    check(taken || loaded == std::vector<uint8_t>(FONT_LIBRARY_SIZE, 0));
    check(font_list().count[0] <= FONT_SLOTS && font_list().count[1] <= FONT_SLOTS);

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
    return 0;
}
