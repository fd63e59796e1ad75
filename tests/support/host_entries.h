// Test support: the names a host directory holds, and entries that are no regular file under a
// name (for the paths that must refuse them without opening them).
#pragma once

#include <set>
#include <string>

class TempDir;

// The names in a directory, without "." and "..".
std::set<std::string> entries(const std::string& dir);

enum class SpecialEntry { fifo, socket, link_to_dev_null, link_to_dev_zero, link_to_fifo_outside, directory };

// Makes the entry at path; a FIFO a link leads to is made in outside, as "pipe". A step that
// fails fails the test.
void make_special_entry(const std::string& path, const TempDir& outside, SpecialEntry kind);
