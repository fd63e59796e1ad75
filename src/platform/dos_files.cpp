#include "platform/dos_files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dir_index.h"
#include "platform/dos_host.h"
#include "platform/dos_paths.h"

int dos_errno = 0;
DosFaults dos_faults;

namespace {

// DOS hands out handles from 5 on; 0-4 are the standard devices.
constexpr DosHandle FIRST_HANDLE = 5;
constexpr DosHandle LAST_HANDLE = 255;

std::map<DosHandle, int>& handles() {
    static std::map<DosHandle, int> h;
    return h;
}

bool fail(int error) {
    dos_errno = error;
    errno = error;
    return false;
}

DosHandle add_handle(int fd) {
    for (DosHandle h = FIRST_HANDLE; h <= LAST_HANDLE; ++h) {
        if (!handles().count(h)) {
            handles()[h] = fd;
            return h;
        }
    }
    close(fd);
    fail(EMFILE);
    return DOS_NO_HANDLE;
}

int host_fd(DosHandle h) {
    auto it = handles().find(h);
    if (it == handles().end()) {
        fail(EBADF);
        return -1;
    }
    return it->second;
}

// Takes n bytes from a fault budget; false when the budget runs out first.
bool spend(int32_t& budget, uint32_t n) {
    if (budget < 0) return true;
    if (uint32_t(budget) < n) {
        budget = 0;
        return false;
    }
    budget -= int32_t(n);
    return true;
}

}  // namespace

const char* dos_error_text(int error) { return std::strerror(error); }

void dos_ignore_file_size_signal() {
    // Past a file-size limit the kernel would end the process with SIGXFSZ; ignored, the write
    // fails with EFBIG and the caller reports it as it reports a full disk. Set before every
    // file opened for writing, so that no handler installed since takes it back.
    signal(SIGXFSZ, SIG_IGN);
}

int dos_open_regular(const std::string& host_path, int flags, mode_t mode, bool* not_regular) {
    *not_regular = false;
    // Opened without blocking: a FIFO or a device would otherwise hold open() until something
    // answers. What is not a regular file is closed again unread and unwritten.
    int fd = open(host_path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        *not_regular = true;
        close(fd);
        errno = S_ISDIR(st.st_mode) ? EACCES : ENOENT;
        return -1;
    }
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

DosHandle dos_open_read(const char* path) {
    // An empty name names no file (it would otherwise resolve to the current directory).
    if (!path || !*path) return fail(ENOENT), DOS_NO_HANDLE;
    DosResolved r = dos_resolve(path);
    std::string host = r.host_path;
    if (!r.ok) {
        // The system files come from the built-in layer when C: has no file of that name.
        if (r.error == ENOENT) host = dos_system_file(path);
        if (host.empty()) return fail(r.error), DOS_NO_HANDLE;
    }
    struct stat st;
    // A directory is refused as DOS refuses it; pipes, devices and sockets are not files of
    // this disk: checked before opening, and again on what was opened.
    if (stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(S_ISDIR(st.st_mode) ? EACCES : ENOENT), DOS_NO_HANDLE;
    bool not_regular = false;
    int fd = dos_open_regular(host, O_RDONLY, 0, &not_regular);
    if (fd < 0) return fail(errno), DOS_NO_HANDLE;
    return add_handle(fd);
}

DosHandle dos_create(const char* path, uint16_t attribute) {
    if (!path || !*path) return fail(ENOENT), DOS_NO_HANDLE;
    DosResolved r = dos_resolve(path, true);
    if (!r.ok) return fail(r.error), DOS_NO_HANDLE;
    struct stat st;
    if (stat(r.host_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail(EACCES), DOS_NO_HANDLE;
    dos_ignore_file_size_signal();
    mode_t mode = (attribute & DOS_ATTR_READ_ONLY) ? 0444 : 0666;
    bool not_regular = false;
    // Truncated only once it is known to be a regular file.
    int fd = dos_open_regular(r.host_path, O_WRONLY | O_CREAT, mode, &not_regular);
    dir_index_forget();
    if (fd < 0) return fail(not_regular ? EACCES : errno), DOS_NO_HANDLE;
    if (ftruncate(fd, 0) != 0) {
        int e = errno;
        close(fd);
        return fail(e), DOS_NO_HANDLE;
    }
    return add_handle(fd);
}

DosHandle dos_create_new(const char* path, uint16_t attribute) {
    if (!path || !*path) return fail(ENOENT), DOS_NO_HANDLE;
    DosResolved r = dos_resolve(path, true);
    if (!r.ok) return fail(r.error), DOS_NO_HANDLE;
    if (r.exists) return fail(EEXIST), DOS_NO_HANDLE;
    dos_ignore_file_size_signal();
    mode_t mode = (attribute & DOS_ATTR_READ_ONLY) ? 0444 : 0666;
    // Exclusive and never through a link: whatever lies under that name is left alone.
    int fd = open(r.host_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    dir_index_forget();
    if (fd < 0) return fail(errno), DOS_NO_HANDLE;
    return add_handle(fd);
}

int32_t dos_read(DosHandle h, void* buffer, uint16_t count) {
    int fd = host_fd(h);
    if (fd < 0) return -1;
    if (!spend(dos_faults.read_budget, count)) return fail(EIO), -1;
    size_t done = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (done < count) {
        ssize_t n = read(fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno), -1;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    return int32_t(done);
}

int32_t dos_write(DosHandle h, const void* buffer, uint16_t count) {
    int fd = host_fd(h);
    if (fd < 0) return -1;
    if (!spend(dos_faults.write_budget, count)) return fail(ENOSPC), -1;
    size_t done = 0;
    auto* in = static_cast<const uint8_t*>(buffer);
    while (done < count) {
        ssize_t n = write(fd, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno), -1;
        }
        done += size_t(n);
    }
    return int32_t(done);
}

bool dos_commit(DosHandle h) {
    int fd = host_fd(h);
    if (fd < 0) return false;
    if (fsync(fd) != 0) return fail(errno);
    return true;
}

bool dos_close(DosHandle h) {
    int fd = host_fd(h);
    if (fd < 0) return false;
    handles().erase(h);
    if (close(fd) != 0) return fail(errno);
    return true;
}

int32_t dos_file_length(DosHandle h) {
    int fd = host_fd(h);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) return fail(errno), -1;
    // A length past 31 bits cannot be told; cut to 32 bits it could pass for a font's length.
    if (st.st_size > INT32_MAX) return fail(EFBIG), -1;
    return int32_t(st.st_size);
}

bool dos_exists(const char* path) {
    DosResolved r = dos_resolve(path);
    struct stat st;
    return r.ok && r.exists && stat(r.host_path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

bool dos_delete(const char* path) {
    DosResolved r = dos_resolve(path);
    if (!r.ok) return fail(r.error);
    struct stat st;
    if (stat(r.host_path.c_str(), &st) == 0) {
        // DOS refuses directories and read-only files, whatever the host would allow; what is
        // no file of this disk (a pipe, a device) is not there to delete.
        if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return fail(EACCES);
        if (!S_ISREG(st.st_mode)) return fail(ENOENT);
    }
    // A link goes, never the file it points at.
    int result = unlink(r.host_path.c_str());
    dir_index_forget();
    if (result != 0) return fail(errno);
    return true;
}

bool dos_get_attributes(const char* path, uint16_t* attributes) {
    DosResolved r = dos_resolve(path);
    if (!r.ok) return fail(r.error);
    struct stat st;
    if (stat(r.host_path.c_str(), &st) != 0) return fail(errno);
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return fail(ENOENT);
    uint16_t a = S_ISDIR(st.st_mode) ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
    if (!(st.st_mode & S_IWUSR)) a |= DOS_ATTR_READ_ONLY;
    *attributes = a;
    return true;
}

bool dos_rename(const char* from, const char* to) {
    DosResolved a = dos_resolve(from);
    if (!a.ok) return fail(a.error);
    DosResolved b = dos_resolve(to, true);
    if (!b.ok) return fail(b.error);
    if (a.drive != b.drive) return fail(EXDEV);
    int result = std::rename(a.host_path.c_str(), b.host_path.c_str());
    dir_index_forget();
    if (result != 0) return fail(errno);
    return true;
}

DosHandle dos_adopt_host_file(int fd) { return add_handle(fd); }

int dos_host_descriptor(DosHandle h) {
    auto it = handles().find(h);
    return it == handles().end() ? -1 : it->second;
}

void dos_forget_handle(DosHandle h) { handles().erase(h); }

int dos_open_handle_count() { return int(handles().size()); }

void dos_files_reset() {
    for (auto& [h, fd] : handles()) close(fd);
    handles().clear();
    dos_faults = DosFaults{};
    dos_errno = 0;
}
