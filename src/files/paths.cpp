#include "files/paths.h"

#include <cerrno>
#include <cstring>

#include "files/capital.h"
#include "platform/bios.h"
#include "platform/dos_directory.h"
#include "platform/dos_files.h"

namespace {

// Copies length bytes of src into dst, cut to size - 1; false when cut.
bool copy_part(char* dst, uint16_t size, const char* src, size_t length) {
    if (size == 0) return false;
    size_t n = length < size_t(size - 1) ? length : size_t(size - 1);
    std::memcpy(dst, src, n);
    dst[n] = 0;
    return n == length;
}

// Appends to a bounded text; remembers whether anything had to be left out.
struct Appender {
    char* text;
    size_t size;
    size_t length = 0;
    bool cut = false;

    void put(char c) {
        if (length + 1 < size) text[length++] = c;
        else cut = true;
    }
    void put(const char* s) {
        while (*s) put(*s++);
    }
    void finish() {
        if (size) text[length] = 0;
    }
};

bool ends_in_two_dots(const char* t, size_t w) { return w >= 2 && t[w - 1] == '.' && t[w - 2] == '.'; }

// Removes characters back to the previous backslash, that backslash included, but never the
// drive letter and its ':' at the start.
size_t remove_component(const char* t, size_t w) {
    while (w > 2 && t[w - 1] != '\\') --w;
    if (w > 2) --w;
    return w;
}

// Removes "." and ".." components in place: the write position never passes the read one.
size_t canonical_walk(char* t, size_t length) {
    size_t w = 0;
    for (size_t r = 0; r < length; ++r) {
        char c = t[r];
        if (c == '\\') {
            if (ends_in_two_dots(t, w)) {
                w = w >= 3 ? w - 3 : 0;
                if (!(w > 0 && t[w - 1] == ':')) w = remove_component(t, w);
            } else if (w >= 1 && t[w - 1] == '.') {
                w = w >= 2 ? w - 2 : 0;
            }
            t[w++] = '\\';
        } else {
            t[w++] = capital(c);
        }
    }
    return w;
}

}  // namespace

uint16_t split_path(const char* path, char* drive, char* directory, uint16_t directory_size, char* name,
                    uint16_t name_size, char* extension, uint16_t extension_size) {
    bool fitted = true;
    char work[PATH_TEXT_SIZE];
    size_t n = 0;
    for (size_t i = 0; path[i]; ++i) {
        if (path[i] == ' ') continue;
        if (n + 1 >= PATH_TEXT_SIZE) {
            fitted = false;
            break;
        }
        work[n++] = path[i];
    }
    work[n] = 0;

    size_t rest = 0;
    if (n >= 2 && work[1] == ':') {
        fitted &= copy_part(drive, DRIVE_SIZE, work, 2);
        rest = 2;
    } else {
        drive[0] = 0;
    }
    size_t dir_end = rest;
    // DOS takes a slash for a backslash: the name part must not hold a directory.
    for (size_t i = rest; i < n; ++i)
        if (work[i] == '\\' || work[i] == '/') dir_end = i + 1;
    const char* last = work + dir_end;

    if (std::strcmp(last, "..") == 0) {
        char dir[PATH_TEXT_SIZE + 3];
        std::memcpy(dir, work + rest, dir_end - rest);
        std::memcpy(dir + (dir_end - rest), "..\\", 3);
        fitted &= copy_part(directory, directory_size, dir, dir_end - rest + 3);
        last = "";
    } else {
        fitted &= copy_part(directory, directory_size, work + rest, dir_end - rest);
        if (std::strcmp(last, ".") == 0) last = "";
    }
    const char* dot = std::strchr(last, '.');
    size_t name_length = dot ? size_t(dot - last) : std::strlen(last);
    fitted &= copy_part(name, name_size, last, name_length);
    fitted &= copy_part(extension, extension_size, last + name_length, std::strlen(last + name_length));
    return fitted ? 1 : 0;
}

uint16_t make_full_path(char* path) {
    // A slash separates directories as a backslash does; the full path has backslashes only,
    // so that its parts name the directory that is listed and searched.
    char input[PATH_TEXT_SIZE];
    size_t length = strnlen(path, PATH_TEXT_SIZE - 1);
    for (size_t i = 0; i < length; ++i) input[i] = path[i] == '/' ? '\\' : path[i];
    input[length] = 0;

    char letter;
    const char* rest;
    if (length >= 2 && input[1] == ':') {
        letter = capital(input[0]);
        // With one floppy drive, B: is the same drive as A:.
        if (letter == 'B' && (bios_equipment_word() & 0xC0) == 0) letter = 'A';
        rest = input + 2;
    } else {
        letter = char('A' + dos_get_current_drive());
        rest = input;
    }

    char full[PATH_TEXT_SIZE];
    Appender out{full, sizeof full};
    out.put(letter);
    out.put(':');
    if (rest[0] != '\\') {
        char current[PATH_TEXT_SIZE];
        if (letter < 'A' || letter > 'Z') {
            dos_errno = ENODEV;
            return 0;
        }
        if (dos_get_current_directory(uint16_t(letter - 'A'), current, sizeof current) != 1) {
            if (dos_errno == ERANGE) dos_errno = ENAMETOOLONG;
            return 0;
        }
        out.put('\\');
        out.put(current);
        if (current[0]) out.put('\\');
    }
    out.put(rest);
    if (out.cut) {
        dos_errno = ENAMETOOLONG;
        return 0;
    }

    size_t w = canonical_walk(full, out.length);
    if (w > 0 && full[w - 1] == ':') {
        if (w + 1 >= PATH_TEXT_SIZE) {
            dos_errno = ENAMETOOLONG;
            return 0;
        }
        full[w++] = '\\';
    } else if (ends_in_two_dots(full, w)) {
        w = w >= 3 ? w - 3 : 0;
        if (w > 0 && full[w - 1] == ':') {
            full[w++] = '\\';  // the parent of the root is the root
        } else {
            while (w > 0 && full[w - 1] != '\\') --w;
        }
    } else if (w >= 2 && full[w - 1] == '.' && full[w - 2] == '\\') {
        --w;
    }
    full[w] = 0;
    std::memcpy(path, full, w + 1);
    return 1;
}

uint16_t join_path(char* result, uint16_t result_size, const char* drive, const char* directory, const char* name,
                   const char* extension) {
    Appender out{result, result_size};
    if (drive[0]) {
        out.put(drive[0]);
        out.put(':');
    }
    out.put(directory);
    size_t dir_length = std::strlen(directory);
    if (dir_length && directory[dir_length - 1] != '\\' && directory[dir_length - 1] != '/') out.put('\\');
    out.put(name);
    if (extension[0]) {
        if (extension[0] != '.') out.put('.');
        out.put(extension);
    }
    out.finish();
    return out.cut || result_size == 0 ? 0 : 1;
}
