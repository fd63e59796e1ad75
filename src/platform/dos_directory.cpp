/*
 * Answers DOS directory searches and current-directory queries from host directories. A search
 * does all its work in the first step: it resolves the directory part, compares each indexed name
 * with the pattern as 11-character slots, and stores the matches in the caller's DosFindData.
 * Later steps only hand out the stored entries, so they don't see changes on disk, and the same
 * DosFindData must be passed from the first step to the last.
 */
#include "platform/dos_directory.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

#include "platform/dir_index.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"

namespace {

// Sets both error variables and returns 0, the failure result, so that callers can fail in a
// single return statement.
uint16_t fail(int error) {
    dos_errno = error;
    errno = error;
    return 0;
}

char dos_upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The 11 characters of a directory slot: name padded to 8, extension padded to 3.
void to_slot(const char* name, char slot[11]) {
    std::memset(slot, ' ', 11);
    // The dot names need their own case: the loop below would take the first dot as the separator
    // and lose it.
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        std::memcpy(slot, name, std::strlen(name));
        return;
    }
    int i = 0, pos = 0;
    // Runs on to the dot even when the field is full, so that surplus characters don't spill into
    // the extension.
    for (; name[i] && name[i] != '.'; ++i)
        if (pos < 8) slot[pos++] = name[i];
    if (name[i] == '.') ++i;
    for (pos = 8; name[i]; ++i)
        if (pos < 11) slot[pos++] = name[i];
}

// A pattern as DOS expands it into a slot: '*' fills its field with '?', characters after it
// in the same field are ignored, a field that is too long is cut.
void pattern_to_slot(const std::string& pattern, char slot[11]) {
    std::memset(slot, ' ', 11);
    size_t i = 0;
    int pos = 0;
    bool star = false;
    for (; i < pattern.size() && pattern[i] != '.'; ++i) {
        if (star || pos >= 8) continue;
        if (pattern[i] == '*') {
            while (pos < 8) slot[pos++] = '?';
            star = true;
        } else {
            slot[pos++] = dos_upper(pattern[i]);
        }
    }
    // Steps over the dot. For example, "a*b.c" gives A, seven '?', then C and two blanks.
    if (i < pattern.size()) ++i;
    star = false;
    for (pos = 8; i < pattern.size(); ++i) {
        if (star || pos >= 11) continue;
        if (pattern[i] == '*') {
            while (pos < 11) slot[pos++] = '?';
            star = true;
        } else {
            slot[pos++] = dos_upper(pattern[i]);
        }
    }
}

// Padding blanks take part in the comparison: '?' matches a blank, so "*.*" finds README, while
// "*." leaves the extension blank and finds only names without one.
bool slot_matches(const char pattern[11], const char name[11]) {
    for (int i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

DosFoundEntry make_entry(const std::string& name, uint8_t attribute, uint64_t size) {
    DosFoundEntry e{};
    std::snprintf(e.name, sizeof e.name, "%s", name.c_str());
    e.attribute = attribute;
    // The DOS size field has 32 bits, so larger files report the maximum instead of a wrapped
    // size.
    e.size = size > UINT32_MAX ? UINT32_MAX : uint32_t(size);
    return e;
}

// The caller must make sure that next is below pending.size().
void report(DosFindData* found) {
    const DosFoundEntry& e = found->pending[found->next++];
    std::memcpy(found->name, e.name, sizeof found->name);
    found->attribute = e.attribute;
    found->size = e.size;
}

}  // namespace

uint16_t dos_find_first(const char* pattern, uint16_t attributes, DosFindData* found) {
    found->pending.clear();
    found->next = 0;
    std::string text = pattern;
    size_t cut = text.find_last_of("\\/");
    std::string dir_part, name_part;
    if (cut != std::string::npos) {
        // The separator stays with the directory part: "\*.*" must resolve "\", not an empty path,
        // which would mean the current directory.
        dir_part = text.substr(0, cut + 1);
        name_part = text.substr(cut + 1);
    } else if (text.size() >= 2 && text[1] == ':') {
        dir_part = text.substr(0, 2);
        name_part = text.substr(2);
    } else {
        name_part = text;
    }
    if (name_part.empty()) return fail(ENOENT);

    DosResolved dir = dos_resolve(dir_part.empty() ? "." : dir_part);
    if (!dir.ok) return fail(dir.error);
    const DirIndexEntries* index = dir_index_of(dir.host_path);
    // A path that leads to a file is reported as not found.
    if (!index) return fail(errno == ENOTDIR ? ENOENT : errno);

    char want[11];
    pattern_to_slot(name_part, want);
    // Holds the special attributes the caller did not ask for; a mask of 0 excludes directories,
    // hidden and system entries.
    const uint16_t excluded = uint16_t(~attributes) & (DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY);

    bool root = dir.dos_path == "\\";
    if (!root && !(excluded & DOS_ATTR_DIRECTORY)) {
        for (const char* special : {".", ".."}) {
            char slot[11];
            to_slot(special, slot);
            if (slot_matches(want, slot)) found->pending.push_back(make_entry(special, DOS_ATTR_DIRECTORY, 0));
        }
    }
    for (const auto& [name, entry] : *index) {  // the index keeps name order
        char slot[11];
        to_slot(name.c_str(), slot);
        if (!slot_matches(want, slot)) continue;
        std::string host_path = dir.host_path + "/" + entry.host;
        struct stat est;
        if (stat(host_path.c_str(), &est) != 0) continue;  // a broken link is nothing
        // A link to a directory outside the mounted folder does not exist for DOS; a link to a
        // file is the user's own way of putting the file here.
        if (S_ISDIR(est.st_mode) && entry.type != DT_DIR && !dos_inside_drive(dir.drive, host_path)) continue;
        uint8_t attribute;
        if (S_ISDIR(est.st_mode)) attribute = DOS_ATTR_DIRECTORY;
        else if (S_ISREG(est.st_mode)) attribute = DOS_ATTR_ARCHIVE;
        else continue;  // devices, pipes and sockets are not files of this disk
        if (!(est.st_mode & S_IWUSR)) attribute |= DOS_ATTR_READ_ONLY;
        if (attribute & excluded) continue;
        found->pending.push_back(make_entry(name, attribute, S_ISDIR(est.st_mode) ? 0 : uint64_t(est.st_size)));
    }
    if (found->pending.empty()) return fail(ENOENT);
    report(found);
    return 1;
}

uint16_t dos_find_next(DosFindData* found) {
    // next stays put at the end, so further calls keep failing the same way.
    if (found->next >= found->pending.size()) return fail(ENOENT);
    report(found);
    return 1;
}

uint16_t dos_get_current_drive() { return uint16_t(dos_current_drive()); }

uint16_t dos_get_current_directory(uint16_t drive, char* buffer, uint16_t size) {
    if (dos_drive_root(drive).empty()) return fail(ENODEV);
    std::string dir = dos_current_directory(drive);
    // The extra byte is the terminating zero; nothing is written when the text does not fit.
    if (dir.size() + 1 > size) return fail(ERANGE);
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return 1;
}
