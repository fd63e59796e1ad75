/*
 * Collects one directory into a shared table through DOS searches. A caller empties the table with
 * reset_listing, runs list_files once for each extension, then list_directories, then
 * sort_listing. Files have to go in before directories, because sort_listing finds the border
 * between the groups from the two counts alone.
 */
#include "files/dir_listing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/paths.h"
#include "platform/dos_directory.h"
#include "platform/dos_files.h"
#include "screen/messages.h"

constinit DirListingState dir_listing_state;

namespace {

// Overlapping patterns can find one file twice: A.KOR matches both .KOR and .K*.
bool already_listed(const char* name) {
    for (uint16_t i = 0; i < entry_count; ++i)
        if (std::strcmp(dir_listing[i].name, name) == 0) return true;
    return false;
}

// Does not check for room: callers store only while entry_count is below LISTING_SLOTS. The name
// is cut to 12 characters, and the cleared buffer supplies its end.
void store(const char* name, uint16_t is_directory, int16_t size_kb) {
    DirEntry& e = dir_listing[entry_count++];
    std::memset(e.name, 0, sizeof e.name);
    std::memcpy(e.name, name, std::min(std::strlen(name), sizeof e.name - 1));
    e.is_directory = is_directory;
    e.size_kb = size_kb;
}

// A pass ends on a failed search step; only "nothing (more) found" is no error.
uint16_t pass_result() { return dos_errno == ENOENT ? 1 : 0; }

// Passes result through unchanged. The message also appears when the entries fill the table
// exactly.
uint16_t end_of_pass(uint16_t result) {
    if (entry_count >= LISTING_SLOTS) show_message("Too big directory");
    return result;
}

bool by_name(const DirEntry& a, const DirEntry& b) {
    return std::strcmp(a.name, b.name) < 0;  // strcmp compares as unsigned bytes
}

}  // namespace

void reset_listing() {
    entry_count = 0;
    dir_count = 0;
}

uint16_t list_files(const char* drive, const char* directory, const char* name, const char* extension) {
    // A name or extension holding a separator would search another directory than the one
    // whose path the listing's entries are later chosen and deleted by; no file of this
    // directory has such a name.
    if (std::strpbrk(name, "\\/") || std::strpbrk(extension, "\\/")) return end_of_pass(1);
    char pattern[PATH_TEXT_SIZE];
    if (join_path(pattern, drive, directory, name, extension) != 1) {
        dos_errno = ENAMETOOLONG;  // a cut pattern would search for something else
        return 0;
    }
    DosFindData found;
    if (dos_find_first(pattern, 0, &found) != 1) return end_of_pass(pass_result());
    uint16_t result = 1;
    while (entry_count < LISTING_SLOTS) {
        char stored[13];
        std::memcpy(stored, found.name, sizeof stored);
        stored[12] = 0;
        size_t length = std::strlen(stored);
        // README becomes README. with its dot. A length of at most 11 leaves room for the dot and
        // the closing zero.
        if (!std::strchr(stored, '.') && length < 12) {
            stored[length] = '.';
            stored[length + 1] = 0;
        }
        // 1,500 bytes give 2 and 2,048 give 3. From 33,553,408 bytes the sum reaches 32,768, which
        // becomes -32,768 in the signed field.
        if (!already_listed(stored)) store(stored, 0, int16_t(uint16_t(found.size / 1024 + 1)));
        if (dos_find_next(&found) != 1) {
            result = pass_result();
            break;
        }
    }
    return end_of_pass(result);
}

uint16_t list_directories(const char* drive, const char* directory) {
    char pattern[PATH_TEXT_SIZE];
    if (join_path(pattern, drive, directory, "*", ".*") != 1) {
        dos_errno = ENAMETOOLONG;
        return 0;
    }
    if (entry_count >= LISTING_SLOTS) return end_of_pass(1);
    DosFindData found;
    if (dos_find_first(pattern, DOS_ATTR_DIRECTORY, &found) != 1) return end_of_pass(pass_result());
    uint16_t result = 1;
    while (entry_count < LISTING_SLOTS) {
        // A DOS search with the directory attribute returns ordinary files as well, so each hit is
        // tested.
        if ((found.attribute & DOS_ATTR_DIRECTORY) && std::strcmp(found.name, ".") != 0) {
            store(found.name, 1, 0);
            ++dir_count;
        }
        if (dos_find_next(&found) != 1) {
            result = pass_result();
            break;
        }
    }
    return end_of_pass(result);
}

void sort_listing() {
    // With 5 entries, 2 of them directories, slots 0-2 and 3-4 are sorted separately.
    uint16_t files = uint16_t(entry_count - dir_count);
    if (entry_count != 0) std::stable_sort(dir_listing, dir_listing + files, by_name);
    if (dir_count != 0) std::stable_sort(dir_listing + files, dir_listing + entry_count, by_name);
}
