// The two font lists and the library file vekfont.lib.
//
// Both lists live in one contiguous block laid out byte for byte as vekfont.lib holds it, so
// that loading and saving move it unchanged: the two counts, the 60 pictures of each list, then
// the 60 file names of each list. Area 0 is the Korean list, area 1 the English list.
#pragma once

#include <cstdint>

#include "platform/far_memory.h"

constexpr uint16_t FONT_AREAS = 2;
constexpr uint16_t FONT_SLOTS = 60;
constexpr uint16_t FONT_NAME_SIZE = 13;      // 12 characters and the terminating zero
constexpr uint16_t FONT_PICTURE_SIZE = 192;  // 12 cells x 1 row, 16 bytes per cell

struct FontList {
    uint16_t count[FONT_AREAS];
    uint8_t pictures[FONT_AREAS][FONT_SLOTS][FONT_PICTURE_SIZE];
    char names[FONT_AREAS][FONT_SLOTS][FONT_NAME_SIZE];
};
static_assert(sizeof(FontList) == 24604, "the block must match vekfont.lib byte for byte");

constexpr uint16_t FONT_LIBRARY_SIZE = sizeof(FontList);

// The list block lies in the program's own data segment of conventional memory, where the
// driver can copy pictures to and from it with far pointers; it is all zero after a reset.
extern const FarPtr FONT_LIST_ADDRESS;
FontList& font_list();
// Far pointer to the 192-byte picture of a slot, for drv_save_region / drv_restore_region.
FarPtr entry_picture(uint16_t area, uint16_t index);

// Reads vekfont.lib if it is there and exactly 24,604 bytes long; always 1. A read error, or a
// count above 60, empties both lists. Slots past the counts are emptied.
uint16_t load_font_library();
// Writes vekfont.lib: 1 when every byte is on disk, 0 otherwise (dos_errno tells why). The
// previous library stays untouched unless the new one was written completely, and it is
// replaced through a temporary file beside it (see platform/dos_replace.h). A library that
// was there but not read as the lists (of another length, damaged, unreadable, or put there
// since the start, or changed by another program since this one read or wrote it) is first
// kept as VEKFONT.BAK, or VEKFONT.B01 ... B99 when that exists; library_backup_name then
// names it. Slots past the counts are written as zeros.
uint16_t save_font_library();

// What became of vekfont.lib at start-up, and of the file under that name since.
enum class LibraryOrigin : uint8_t {
    absent,     // no file: whatever lies there at the first save came from elsewhere
    unread,     // a file that could not be used: ignored for its length, damaged, unreadable
    loaded,     // read as the lists
    kept,       // an unread library has been kept under a backup name
    saved,      // written by this program
};

// The library file as this run knows it (the lists themselves lie in FONT_LIST_ADDRESS's
// block of the PC's memory); nothing known at power-on.
struct FontLibraryState {
    LibraryOrigin origin = LibraryOrigin::absent;
    // The fingerprint of the file's bytes when it was last read, kept or written, so that a
    // library another program saved since is not taken for the one this program knows.
    uint64_t known_content = 0;
    // The backup name the last save kept the previous library under, "" when it kept none.
    char library_backup_name[FONT_NAME_SIZE] = {};
};
extern FontLibraryState font_library_state;

inline constexpr char (&library_backup_name)[FONT_NAME_SIZE] = font_library_state.library_backup_name;

// Back to the power-on state.
void font_library_reset();
// Opens a free slot at index, moving the later entries one slot up; 0 when refused
// (index beyond the count, index 60, or a full list).
uint16_t open_entry_gap(uint16_t area, uint16_t index);
// Removes the entry at index, moving the later entries one slot down; nothing when index is
// not below the count.
void delete_entry(uint16_t area, uint16_t index);
