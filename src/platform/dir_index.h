// A case-insensitive index of host directories: which host entry each DOS name means.
//
// Opening a name in a directory of thousands of files must not read the whole directory every
// time. An index is kept per directory and used again while the directory is unchanged: same
// device, inode, modification and status-change times. A change made in the same tick of the
// file system's clock as the scan would leave those times as they were, so an index scanned
// less than a few seconds after the directory's last change is not kept (the scan is repeated
// next time), and a name the index does not know is always looked up afresh.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct DirIndexEntry {
    std::string host;      // the host name
    unsigned char type;    // DT_* of readdir (DT_UNKNOWN where the file system does not say)
};

// (DOS name, host entry) pairs sorted by DOS name, one per DOS name; only host names that fit
// 8.3 and are not hidden.
using DirIndexEntries = std::vector<std::pair<std::string, DirIndexEntry>>;

// The index of host_dir, or nullptr when the directory cannot be read (errno tells why). The
// result stays valid until the next call of any dir_index function.
const DirIndexEntries* dir_index_of(const std::string& host_dir);
// The entry of host_dir whose DOS name is dos_name, or nullptr. In a directory that may be
// searched but not listed the name is looked up under its upper- and lower-case spellings.
const DirIndexEntry* dir_index_find(const std::string& host_dir, const std::string& dos_name);
// Drops every index: the program itself has just created, renamed or deleted a file.
void dir_index_forget();
// Scans so far, for tests and benchmarks.
unsigned long dir_index_scans();
