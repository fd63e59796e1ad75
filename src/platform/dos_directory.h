// Directory services of the substitute PC: find first / find next (INT 21h 4Eh/4Fh), the
// current drive (19h) and the current directory of a drive (47h).
//
// A search pattern is a DOS path whose last component may hold the wildcards of DOS: '*' fills
// the rest of the name (or of the extension) with '?', '?' matches any one character, a
// pattern without a dot matches only names without extension, so "*.*" matches everything and
// "*." only names without extension. A search returns ordinary files (read-only and archive
// included); directories, hidden and system entries only when the attribute mask asks for
// them. In every directory but a root a directory search also returns "." and "..", first, as
// DOS does. The rest comes in name order. Failures set dos_errno with the C runtime's numbers:
// 2 (ENOENT) when nothing (more) matches and when the path does not exist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct DosFoundEntry {
    char name[13];
    uint8_t attribute;
    uint32_t size;
};

// What a search step reports, and the search's own state (the reserved bytes of the DTA).
struct DosFindData {
    uint8_t attribute = 0;
    uint32_t size = 0;  // bytes, 0 for a directory
    char name[13] = {};  // NAME.EXT in capitals, no dot for a name without extension

    std::vector<DosFoundEntry> pending;
    size_t next = 0;
};

uint16_t dos_find_first(const char* pattern, uint16_t attributes, DosFindData* found);
uint16_t dos_find_next(DosFindData* found);

// The current drive, 0 = A:.
uint16_t dos_get_current_drive();
// The current directory of a drive (0 = A:) without drive and leading backslash, "" at the
// root, into buffer of size bytes. 0 with dos_errno ENODEV when nothing is mounted there,
// ERANGE when the text does not fit.
uint16_t dos_get_current_directory(uint16_t drive, char* buffer, uint16_t size);
