#include "platform/dir_index.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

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

Index* current_index(const std::string& host_dir, bool rescan) {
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
        c.indexes.erase(it);
        return nullptr;
    }
    return &it->second;
}

const DirIndexEntry* find_in(const DirIndexEntries& entries, const std::string& dos_name) {
    auto it = std::lower_bound(entries.begin(), entries.end(), dos_name,
                               [](const auto& e, const std::string& name) { return e.first < name; });
    return it != entries.end() && it->first == dos_name ? &it->second : nullptr;
}

}  // namespace

const DirIndexEntries* dir_index_of(const std::string& host_dir) {
    Index* index = current_index(host_dir, false);
    return index ? &index->entries : nullptr;
}

const DirIndexEntry* dir_index_find(const std::string& host_dir, const std::string& dos_name) {
    unsigned long scans = cache().scans;
    Index* index = current_index(host_dir, false);
    if (!index) return nullptr;
    const DirIndexEntry* found = find_in(index->entries, dos_name);
    // A name missing from a kept index gets a fresh look: it may have come since the scan.
    if (!found && cache().scans == scans) {
        index = current_index(host_dir, true);
        if (!index) return nullptr;
        found = find_in(index->entries, dos_name);
    }
    return found;
}

void dir_index_forget() { cache().indexes.clear(); }

unsigned long dir_index_scans() { return cache().scans; }
