#include "platform/host_write.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* kind_of(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "no regular file";
}

bool fail(std::string* why, const std::string& path, const std::string& reason) {
    *why = path + ": not written: " + reason;
    return false;
}

// Refuses what is no regular file under the name (nothing there is fine: a new file).
bool writable_kind(const std::string& path, const std::string& target, std::string* why) {
    struct stat st;
    if (stat(target.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        return fail(why, path, std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) return fail(why, path, "it is a directory");
    if (!S_ISREG(st.st_mode))
        return fail(why, path, std::string("it is ") + kind_of(st.st_mode) +
                                   ", not a regular file (only a regular file or a new name is written)");
    return true;
}

// Creates the temporary file exclusively (never through a link, never over anything).
int create_temporary(const std::string& target, std::string* temporary) {
    std::string dir = host_directory_of(target), base = host_base_of(target);
    uint64_t seed = uint64_t(getpid()) * 2654435761u ^
                    uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        std::snprintf(suffix, sizeof suffix, "%06x", unsigned((seed >> 20) & 0xFFFFFF));
        std::string name = dir + "/." + base + "." + suffix;
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *temporary = name;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// Removes the temporary file only while it is still the one created.
void remove_if_ours(const std::string& path, const struct stat& made) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && st.st_dev == made.st_dev && st.st_ino == made.st_ino) unlink(path.c_str());
}

bool write_all(int fd, const void* bytes, size_t size) {
    const char* p = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Flushes the directory so that the rename survives a power cut; file systems that cannot
// (EINVAL) and directories that cannot be read are no failure of the write, which has happened.
void sync_directory(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (fsync(fd) != 0) {
    }
    close(fd);
}

// SIGXFSZ ignored while it lives, the previous disposition put back after.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &previous_);
    }
    ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &previous_, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    struct sigaction previous_ {};
};

// Gives the temporary file the target's name. Without replacing, the name is taken only while
// it is free; where the system or the file system cannot rename so (no renameat2 in the web
// page's C library, EINVAL), a second name does it, and the caller removes the first.
bool place(const std::string& temporary, const std::string& target, bool replace_existing) {
    if (replace_existing) return std::rename(temporary.c_str(), target.c_str()) == 0;
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL) return false;
#endif
    return link(temporary.c_str(), target.c_str()) == 0;
}

}  // namespace

std::string host_directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string host_real_target(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char real[PATH_MAX];
    if (!realpath(path.c_str(), real)) return "";
    return real;
}

std::string host_base_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool host_write_file(const std::string& path, const void* bytes, size_t size, std::string* why,
                     bool replace_existing) {
    if (path.empty()) return fail(why, "''", "no file name");
    std::string target = host_real_target(path);
    if (target.empty()) return fail(why, path, std::string("a link that leads nowhere (") + std::strerror(errno) + ")");
    if (!writable_kind(path, target, why)) return false;

    FileSizeSignalIgnored no_signal;
    std::string temporary;
    int fd = create_temporary(target, &temporary);
    if (fd < 0)
        return fail(why, path, std::string("cannot create a temporary file in ") + host_directory_of(target) + ": " +
                                   std::strerror(errno));
    struct stat made {};
    fstat(fd, &made);
    int error = 0;
    if (!write_all(fd, bytes, size) || fsync(fd) != 0) error = errno;
    struct stat old;
    if (!error && stat(target.c_str(), &old) == 0) {
        // The file may have changed since the look above: what is no regular file now is
        // still not replaced.
        if (!S_ISREG(old.st_mode)) {
            close(fd);
            remove_if_ours(temporary, made);
            return writable_kind(path, target, why) ? fail(why, path, "changed while it was written") : false;
        }
        if (fchown(fd, uid_t(-1), old.st_gid) != 0) {
        }
        if (fchmod(fd, old.st_mode & 07777) != 0) {
        }
    }
    if (close(fd) != 0 && !error) error = errno;
    if (!error && !place(temporary, target, replace_existing)) error = errno;
    remove_if_ours(temporary, made);  // left only by a failure or by a second name (place)
    if (error) {
        errno = error;
        return fail(why, path, error == EEXIST ? "it is there already" : std::strerror(error));
    }
    sync_directory(host_directory_of(target));
    return true;
}
