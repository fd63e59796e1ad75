// Path texts as the user types them: cut into drive, directory, name and extension, completed
// into an absolute canonical path in capitals, and joined again.
//
// Paths live in 80-byte buffers (at most 79 characters). Every operation writes within the
// sizes it is given: a part too long for its buffer is cut, and the result says so.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint16_t PATH_TEXT_SIZE = 80;
constexpr uint16_t DRIVE_SIZE = 3;

// Writes the four parts of path, each NUL-terminated and cut to its buffer's size. Spaces are
// left out; the directory part ends at the last backslash or slash. A last component "." leaves name and extension empty; ".." is moved into the
// directory part ("A:.." gives directory "..\"). Returns 1 when every part fitted, 0 when
// something was cut.
uint16_t split_path(const char* path, char* drive, char* directory, uint16_t directory_size, char* name,
                    uint16_t name_size, char* extension, uint16_t extension_size);

template <size_t D, size_t N, size_t E>
uint16_t split_path(const char* path, char (&drive)[DRIVE_SIZE], char (&directory)[D], char (&name)[N],
                    char (&extension)[E]) {
    return split_path(path, drive, directory, uint16_t(D), name, uint16_t(N), extension, uint16_t(E));
}

// Rewrites the path in the caller's 80-byte buffer as an absolute canonical path in capitals
// ("..\*.kor" in C:\WORK\SUB becomes C:\WORK\*.KOR); with one floppy drive B: means A:. A
// slash is taken as a backslash.
// Returns 0, the buffer unchanged, when the current directory of the drive cannot be read
// (dos_errno stays set) or when the full path would not fit in 79 characters (ENAMETOOLONG).
uint16_t make_full_path(char* path);

// drive letter and ':', directory with a backslash after it unless empty or already ending in
// one, name, '.' unless the extension is empty or begins with one, extension. Returns 1, or 0
// when the text had to be cut to result_size.
uint16_t join_path(char* result, uint16_t result_size, const char* drive, const char* directory, const char* name,
                   const char* extension);

template <size_t R>
uint16_t join_path(char (&result)[R], const char* drive, const char* directory, const char* name,
                   const char* extension) {
    return join_path(result, uint16_t(R), drive, directory, name, extension);
}
