// One directory read for the file selector: the matching files first, then the
// subdirectories, each group sorted by name.
#pragma once

#include <cstdint>

constexpr uint16_t LISTING_SLOTS = 512;

struct DirEntry {
    char name[13];         // NAME.EXT in capitals; a name without extension ends in '.'
    uint16_t is_directory;  // 1 for a subdirectory
    int16_t size_kb;        // bytes / 1024 + 1 in 16 bits for a file, 0 for a directory
};

// Empty at power-on.
struct DirListingState {
    DirEntry dir_listing[LISTING_SLOTS] = {};
    uint16_t entry_count = 0;  // entries in dir_listing, files first
    uint16_t dir_count = 0;    // the subdirectories among them, at the end
};
extern DirListingState dir_listing_state;

inline constexpr DirEntry (&dir_listing)[LISTING_SLOTS] = dir_listing_state.dir_listing;
inline constexpr uint16_t& entry_count = dir_listing_state.entry_count;
inline constexpr uint16_t& dir_count = dir_listing_state.dir_count;

void reset_listing();
// Appends the ordinary files matching name and extension (extension with its dot: ".KOR", "."
// for files without one) in the directory, each name once; a name or extension holding a
// backslash or slash matches nothing. Returns 1, or 0 on a search error
// other than "nothing (more) found" (dos_errno set). A full table shows "Too big directory".
uint16_t list_files(const char* drive, const char* directory, const char* name, const char* extension);
// Appends the subdirectories, ".." included where the system reports it; like list_files.
uint16_t list_directories(const char* drive, const char* directory);
// Sorts the file group and the directory group, each by name as unsigned bytes.
void sort_listing();
