/*
 * Lists a directory's names and creates entries of unusual kinds for tests. make_special_entry
 * checks its steps with ASSERT macros, which on failure return from this function only, so the
 * calling test runs on unless it checks for a fatal failure.
 */
#include "support/host_entries.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/machine.h"

std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

void make_special_entry(const std::string& path, const TempDir& outside, SpecialEntry kind) {
    switch (kind) {
    case SpecialEntry::fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
    case SpecialEntry::socket: {
        int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The path must be shorter than sun_path to leave room for its NUL; otherwise snprintf
        // would cut it and bind would use another name.
        ASSERT_LT(path.size(), sizeof addr.sun_path);
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // The entry made by bind stays in the directory after the socket is closed.
        close(s);
        break;
    }
    case SpecialEntry::link_to_dev_null: ASSERT_EQ(symlink("/dev/null", path.c_str()), 0); break;
    case SpecialEntry::link_to_dev_zero: ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); break;
    case SpecialEntry::link_to_fifo_outside:
        ASSERT_EQ(mkfifo(outside.file("pipe").c_str(), 0644), 0);
        ASSERT_EQ(symlink(outside.file("pipe").c_str(), path.c_str()), 0);
        break;
    case SpecialEntry::directory: ASSERT_EQ(mkdir(path.c_str(), 0755), 0); break;
    }
}
