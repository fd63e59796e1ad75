#include "app/font_library.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/dos_files.h"
#include "platform/dos_replace.h"

// Above idle_hook in the program's image and below the first block far_alloc hands out.
const FarPtr FONT_LIST_ADDRESS{0x0000, 0x0900};
static_assert(0x9000 + sizeof(FontList) <= FAR_HEAP_BASE, "the list block must stay in the image");

constinit FontLibraryState font_library_state;

namespace {

constexpr const char* LIBRARY_NAME = "vekfont.lib";
// Where a library the program did not read is kept before the first save replaces it.
constexpr const char* BACKUP_NAME = "VEKFONT.BAK";
constexpr int BACKUP_ALTERNATIVES = 99;  // VEKFONT.B01 ... VEKFONT.B99 when VEKFONT.BAK is taken

using Origin = LibraryOrigin;
constexpr Origin& origin = font_library_state.origin;
constexpr uint64_t& known_content = font_library_state.known_content;

// FNV-1a over a file's length and its first bytes: a fingerprint to tell whether the file
// under the library's name is still the one this program last read or wrote.
uint64_t fingerprint(int32_t length, const uint8_t* bytes, size_t count) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](uint8_t b) { h = (h ^ b) * 0x100000001b3ull; };
    for (int shift = 0; shift < 32; shift += 8) mix(uint8_t(uint32_t(length) >> shift));
    for (size_t i = 0; i < count; ++i) mix(bytes[i]);
    return h;
}

// The fingerprint of the file now under the library's name; false when it cannot be read.
bool fingerprint_of_file(uint64_t* out) {
    DosHandle h = dos_open_read(LIBRARY_NAME);
    if (h == DOS_NO_HANDLE) return false;
    static uint8_t bytes[sizeof(FontList)];
    int32_t length = dos_file_length(h);
    int32_t got = length < 0 ? -1 : dos_read(h, bytes, sizeof bytes);
    dos_close(h);
    if (got < 0) return false;
    *out = fingerprint(length, bytes, size_t(got));
    return true;
}

// True when the file under the library's name is the one this program last read, kept or
// wrote; a file another program put there since is not.
bool library_is_known() {
    if (origin != Origin::loaded && origin != Origin::saved && origin != Origin::kept) return false;
    uint64_t now = 0;
    return fingerprint_of_file(&now) && now == known_content;
}

uint8_t* list_bytes() { return far_bytes(FONT_LIST_ADDRESS, sizeof(FontList)); }

void empty_lists() { std::memset(list_bytes(), 0, sizeof(FontList)); }

// Slots past the count hold no font: a name left there by another program would show on the
// free row, load on Enter and take a picture on F10.
void clear_free_slots() {
    FontList& list = font_list();
    for (uint16_t a = 0; a < FONT_AREAS; ++a) {
        uint16_t n = list.count[a] > FONT_SLOTS ? FONT_SLOTS : list.count[a];
        std::memset(list.names[a][n], 0, size_t(FONT_SLOTS - n) * FONT_NAME_SIZE);
        std::memset(list.pictures[a][n], 0, size_t(FONT_SLOTS - n) * FONT_PICTURE_SIZE);
    }
}

// Keeps the library that is about to be replaced under the first free backup name; never
// replaces an earlier backup.
bool keep_unread_library() {
    for (int i = 0; i <= BACKUP_ALTERNATIVES; ++i) {
        char name[FONT_NAME_SIZE];
        if (i == 0) std::strcpy(name, BACKUP_NAME);
        else std::snprintf(name, sizeof name, "VEKFONT.B%02d", i);
        if (dos_keep_copy(LIBRARY_NAME, name)) {
            std::strcpy(library_backup_name, name);
            if (!fingerprint_of_file(&known_content)) known_content = 0;
            return true;
        }
        if (dos_errno != EEXIST) return false;
    }
    return false;
}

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
    if (h == DOS_NO_HANDLE) {
        origin = dos_errno == ENOENT ? Origin::absent : Origin::unread;
        return 1;
    }
    origin = Origin::unread;
    if (dos_file_length(h) == int32_t(sizeof(FontList))) {
        FontList& list = font_list();
        bool ok = read_exactly(h, &list.count[0], 2) && read_exactly(h, &list.count[1], 2) &&
                  read_exactly(h, list.pictures, sizeof(FontList) - 4);
        // A count above 60 does not fit the lists: such a file is as damaged as an unreadable one.
        if (!ok || list.count[0] > FONT_SLOTS || list.count[1] > FONT_SLOTS) {
            empty_lists();
        } else {
            origin = Origin::loaded;
            known_content = fingerprint(int32_t(sizeof(FontList)), list_bytes(), sizeof(FontList));
        }
        clear_free_slots();
    }
    dos_close(h);
    return 1;
}

uint16_t save_font_library() {
    library_backup_name[0] = 0;
    // A library the user made read-only stays as it is, as creating over it would refuse.
    uint16_t attributes = 0;
    bool present = dos_get_attributes(LIBRARY_NAME, &attributes);
    if (present && (attributes & DOS_ATTR_READ_ONLY)) {
        dos_errno = EACCES;
        return 0;
    }
    // A library the program did not read (ignored, damaged, put there or changed by another
    // program since) is kept before it is replaced: its entries would otherwise be lost
    // without a word.
    if (present && !(attributes & DOS_ATTR_DIRECTORY) && !library_is_known()) {
        if (!keep_unread_library()) return 0;
        origin = Origin::kept;
    }
    DosHandle h = dos_replace_begin(LIBRARY_NAME);
    if (h == DOS_NO_HANDLE) return 0;
    clear_free_slots();
    FontList& list = font_list();
    bool ok = write_exactly(h, &list.count[0], 2) && write_exactly(h, &list.count[1], 2) &&
              write_exactly(h, list.pictures, sizeof(FontList) - 4);
    if (!ok) {
        // The old library stays as it was; the incomplete copy goes, and the error reported is
        // the one that stopped the save, not one from the clean-up.
        int error = dos_errno;
        dos_replace_abandon(h);
        dos_errno = error;
        return 0;
    }
    if (!dos_replace_commit(h)) return 0;
    origin = Origin::saved;
    known_content = fingerprint(int32_t(sizeof(FontList)), list_bytes(), sizeof(FontList));
    return 1;
}

void font_library_reset() { font_library_state = FontLibraryState{}; }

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
