#include "platform/dir_index.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/dos_paths.h"

namespace {

// Longer than the coarsest timestamps of the file systems a collection may lie on (FAT keeps
// two-second times): a change after the scan always moves the directory's times.
constexpr long TRUST_AFTER_SECONDS = 3;
// A few directories are enough for the program's use (C:'s root and what the selector shows).
constexpr size_t MAX_INDEXES = 16;

struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{}, ctime{};
};

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool same_stamp(const Stamp& a, const Stamp& b) {
    return a.dev == b.dev && a.ino == b.ino && same_time(a.mtime, b.mtime) && same_time(a.ctime, b.ctime);
}

struct Index {
    Stamp stamp;
    bool trusted = false;
    DirIndexEntries entries;
};

struct Cache {
    std::map<std::string, Index> indexes;
    // Entries found by name in directories that cannot be listed (see unlisted_entry).
    std::map<std::string, DirIndexEntry> unlisted;
    unsigned long scans = 0;
};

Cache& cache() {
    static Cache c;
    return c;
}

bool scan(const std::string& host_dir, Index& index) {
    DIR* d = opendir(host_dir.c_str());
    if (!d) return false;
    ++cache().scans;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    DirIndexEntries all;
    while (dirent* e = readdir(d)) {
        std::string host = e->d_name;
        std::string name = dos_name_of_host(host);
        if (!name.empty()) all.emplace_back(std::move(name), DirIndexEntry{std::move(host), e->d_type});
    }
    closedir(d);
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Host names that differ only in case are one DOS name: the rule of dos_paths picks one.
    index.entries.clear();
    for (auto& item : all) {
        if (!index.entries.empty() && index.entries.back().first == item.first) {
            if (dos_host_name_wins(item.second.host, index.entries.back().second.host, item.first))
                index.entries.back() = std::move(item);
        } else {
            index.entries.push_back(std::move(item));
        }
    }
    time_t last_change = index.stamp.mtime.tv_sec > index.stamp.ctime.tv_sec ? index.stamp.mtime.tv_sec : index.stamp.ctime.tv_sec;
    index.trusted = now.tv_sec - last_change >= TRUST_AFTER_SECONDS;
    return true;
}

// unreadable is set when host_dir is a directory that may be searched but not read.
Index* current_index(const std::string& host_dir, bool rescan, bool* unreadable = nullptr) {
    if (unreadable) *unreadable = false;
    struct stat st;
    if (stat(host_dir.c_str(), &st) != 0) return nullptr;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return nullptr;
    }
    Stamp stamp{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
    Cache& c = cache();
    auto it = c.indexes.find(host_dir);
    if (it != c.indexes.end() && !rescan && it->second.trusted && same_stamp(it->second.stamp, stamp)) return &it->second;
    if (it == c.indexes.end()) {
        if (c.indexes.size() >= MAX_INDEXES) c.indexes.clear();
        it = c.indexes.emplace(host_dir, Index{}).first;
    }
    it->second.stamp = stamp;
    if (!scan(host_dir, it->second)) {
        int e = errno;
        c.indexes.erase(it);
        if (unreadable) *unreadable = e == EACCES && access(host_dir.c_str(), X_OK) == 0;
        errno = e;
        return nullptr;
    }
    return &it->second;
}

const DirIndexEntry* find_in(const DirIndexEntries& entries, const std::string& dos_name) {
    auto it = std::lower_bound(entries.begin(), entries.end(), dos_name,
                               [](const auto& e, const std::string& name) { return e.first < name; });
    return it != entries.end() && it->first == dos_name ? &it->second : nullptr;
}

// A directory that may be searched but not read (mode -wx) cannot be listed, yet its files can
// be opened, created and renamed over: a file there that the index cannot show would be taken
// for missing and replaced. Without a listing a name is looked for under the two spellings its
// file can have there: the upper-case one that DOS creates, then the lower-case one.
const DirIndexEntry* unlisted_entry(const std::string& host_dir, const std::string& dos_name) {
    std::string lower = dos_name;
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    for (const std::string& host : {dos_name, lower}) {
        struct stat st;
        if (lstat((host_dir + "/" + host).c_str(), &st) != 0) continue;
        unsigned char type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        DirIndexEntry& e = cache().unlisted[host_dir + "/" + dos_name];
        e = DirIndexEntry{host, type};
        return &e;
    }
    return nullptr;
}

}  // namespace

const DirIndexEntries* dir_index_of(const std::string& host_dir) {
    Index* index = current_index(host_dir, false);
    return index ? &index->entries : nullptr;
}

const DirIndexEntry* dir_index_find(const std::string& host_dir, const std::string& dos_name) {
    unsigned long scans = cache().scans;
    bool unreadable = false;
    Index* index = current_index(host_dir, false, &unreadable);
    if (!index) return unreadable ? unlisted_entry(host_dir, dos_name) : nullptr;
    const DirIndexEntry* found = find_in(index->entries, dos_name);
    // A name missing from a kept index gets a fresh look: it may have come since the scan.
    if (!found && cache().scans == scans) {
        index = current_index(host_dir, true);
        if (!index) return nullptr;
        found = find_in(index->entries, dos_name);
    }
    return found;
}

void dir_index_forget() {
    cache().indexes.clear();
    cache().unlisted.clear();
}

unsigned long dir_index_scans() { return cache().scans; }
