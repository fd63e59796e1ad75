// DOS file services of the substitute PC (INT 21h handle functions), over POSIX files.
// Every call sets dos_errno on failure, with the C runtime's numbers (2 = no such file).
// Only regular files are files of this disk: a FIFO, device or socket under a name is never
// opened (it would hold the program in open()), is not listed and cannot be deleted; opening
// it reports 2. Opening a directory reports 13 (EACCES), as DOS does.
#pragma once

#include <cstdint>
#include <string>

using DosHandle = int16_t;
constexpr DosHandle DOS_NO_HANDLE = -1;
constexpr uint16_t DOS_ATTR_READ_ONLY = 0x01;
constexpr uint16_t DOS_ATTR_HIDDEN = 0x02;
constexpr uint16_t DOS_ATTR_SYSTEM = 0x04;
constexpr uint16_t DOS_ATTR_DIRECTORY = 0x10;
constexpr uint16_t DOS_ATTR_ARCHIVE = 0x20;

// The runtime's last error number and its message text (without line end).
extern int dos_errno;
const char* dos_error_text(int error);

// The system files (vekvideo.drv, vek.kor, ...) come from the built-in layer when C: has none
// (see dos_paths.h).
DosHandle dos_open_read(const char* path);
// Creates or truncates the file (attribute 0x01 makes it read-only on the host).
DosHandle dos_create(const char* path, uint16_t attribute);
// Creates a new file (INT 21h function 5Bh): fails with EEXIST when anything, a link included,
// already has that name, and never writes through a link.
DosHandle dos_create_new(const char* path, uint16_t attribute);
// Bytes read (less than count only at the end of the file), or -1 on an error.
int32_t dos_read(DosHandle h, void* buffer, uint16_t count);
// Bytes written, or -1 on an error; a full disk writes fewer bytes than asked, a file-size
// limit fails with EFBIG.
int32_t dos_write(DosHandle h, const void* buffer, uint16_t count);
// Flushes what was written through to the disk (INT 21h function 68h).
bool dos_commit(DosHandle h);
bool dos_close(DosHandle h);
// The file's length, or -1 on an error and for a length past 31 bits (EFBIG).
int32_t dos_file_length(DosHandle h);
// True when path names an existing regular file or directory.
bool dos_exists(const char* path);
// Deletes a file; a link is removed, never the file it points at.
bool dos_delete(const char* path);
// The attributes of a file or directory (INT 21h function 43h): read-only when the host file
// has no write permission for its owner, directory, archive for a file. False when missing.
bool dos_get_attributes(const char* path, uint16_t* attributes);
// Renames within one drive; replaces an existing target, as a commit of a new file needs.
bool dos_rename(const char* from, const char* to);
// Open handles, so that tests can check that a loader left none open.
int dos_open_handle_count();

// Faults that tests inject: after this many more bytes the next read or write reports an
// error (-1 = never).
struct DosFaults {
    int32_t read_budget = -1;
    int32_t write_budget = -1;
};
extern DosFaults dos_faults;

void dos_files_reset();
