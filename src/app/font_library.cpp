#include "app/font_library.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/dos_files.h"

// Above idle_hook in the program's image and below the first block far_alloc hands out.
const FarPtr FONT_LIST_ADDRESS{0x0000, 0x0900};
static_assert(0x9000 + sizeof(FontList) <= FAR_HEAP_BASE, "the list block must stay in the image");

namespace {

constexpr const char* LIBRARY_NAME = "vekfont.lib";
// The new library is written here first and renamed over the old one only when complete.
constexpr const char* TEMPORARY_NAME = "vekfont.$$$";

uint8_t* list_bytes() { return far_bytes(FONT_LIST_ADDRESS, sizeof(FontList)); }

void empty_lists() { std::memset(list_bytes(), 0, sizeof(FontList)); }

// Reads exactly count bytes; a short read counts as an error.
bool read_exactly(DosHandle h, void* buffer, uint16_t count) {
    return dos_read(h, buffer, count) == int32_t(count);
}

// Writes exactly count bytes; a short write (a full disk) counts as an error.
bool write_exactly(DosHandle h, const void* buffer, uint16_t count) {
    int32_t done = dos_write(h, buffer, count);
    if (done == int32_t(count)) return true;
    if (done >= 0) dos_errno = ENOSPC;
    return false;
}

}  // namespace

FontList& font_list() { return *reinterpret_cast<FontList*>(list_bytes()); }

FarPtr entry_picture(uint16_t area, uint16_t index) {
    return FONT_LIST_ADDRESS.advanced(uint32_t(offsetof(FontList, pictures)) +
                                      uint32_t(area) * FONT_SLOTS * FONT_PICTURE_SIZE +
                                      uint32_t(index) * FONT_PICTURE_SIZE);
}

uint16_t load_font_library() {
    DosHandle h = dos_open_read(LIBRARY_NAME);
    if (h == DOS_NO_HANDLE) return 1;
    if (dos_file_length(h) == int32_t(sizeof(FontList))) {
        FontList& list = font_list();
        bool ok = read_exactly(h, &list.count[0], 2) && read_exactly(h, &list.count[1], 2) &&
                  read_exactly(h, list.pictures, sizeof(FontList) - 4);
        // A count above 60 does not fit the lists: such a file is as damaged as an unreadable one.
        if (!ok || list.count[0] > FONT_SLOTS || list.count[1] > FONT_SLOTS) empty_lists();
    }
    dos_close(h);
    return 1;
}

uint16_t save_font_library() {
    // A library the user made read-only stays as it is, as creating over it would refuse.
    uint16_t attributes = 0;
    if (dos_get_attributes(LIBRARY_NAME, &attributes) && (attributes & DOS_ATTR_READ_ONLY)) {
        dos_errno = EACCES;
        return 0;
    }
    DosHandle h = dos_create(TEMPORARY_NAME, DOS_ATTR_ARCHIVE);
    if (h == DOS_NO_HANDLE) return 0;
    FontList& list = font_list();
    bool ok = write_exactly(h, &list.count[0], 2) && write_exactly(h, &list.count[1], 2) &&
              write_exactly(h, list.pictures, sizeof(FontList) - 4) && dos_commit(h);
    int error = ok ? 0 : dos_errno;
    if (!dos_close(h) && ok) ok = false, error = dos_errno;
    if (ok && !dos_rename(TEMPORARY_NAME, LIBRARY_NAME)) ok = false, error = dos_errno;
    if (ok) return 1;
    // The old library stays as it was; the incomplete copy goes, and the error reported is the
    // one that stopped the save, not one from the clean-up.
    dos_delete(TEMPORARY_NAME);
    dos_errno = error;
    return 0;
}

uint16_t open_entry_gap(uint16_t area, uint16_t index) {
    FontList& list = font_list();
    uint16_t n = list.count[area];
    if (index > n || index == FONT_SLOTS || n == FONT_SLOTS) return 0;
    uint16_t moved = uint16_t(FONT_SLOTS - 1 - index);
    std::memmove(list.names[area][index + 1], list.names[area][index], size_t(moved) * FONT_NAME_SIZE);
    std::memmove(list.pictures[area][index + 1], list.pictures[area][index], size_t(moved) * FONT_PICTURE_SIZE);
    list.count[area] = uint16_t(n + 1);
    return 1;
}

void delete_entry(uint16_t area, uint16_t index) {
    FontList& list = font_list();
    uint16_t n = list.count[area];
    if (index >= n) return;
    uint16_t moved = uint16_t(FONT_SLOTS - 1 - index);
    std::memmove(list.names[area][index], list.names[area][index + 1], size_t(moved) * FONT_NAME_SIZE);
    std::memmove(list.pictures[area][index], list.pictures[area][index + 1], size_t(moved) * FONT_PICTURE_SIZE);
    std::memset(list.names[area][FONT_SLOTS - 1], 0, FONT_NAME_SIZE);
    std::memset(list.pictures[area][FONT_SLOTS - 1], 0, FONT_PICTURE_SIZE);
    list.count[area] = uint16_t(n - 1);
}
