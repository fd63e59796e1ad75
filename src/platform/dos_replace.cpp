#include "platform/dos_replace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dir_index.h"
#include "platform/dos_host.h"
#include "platform/dos_paths.h"
#include "platform/host_write.h"

namespace {

constexpr int TEMPORARY_NAMES = 10;  // NAME.$$$, then NAME.$$1 ... NAME.$$9

struct Replacement {
    std::string target;     // host path of the file to replace
    std::string temporary;  // host path of the new contents
    std::string dos_name;   // the temporary file's name, for tests
    dev_t dev = 0;
    ino_t ino = 0;
};

std::map<DosHandle, Replacement>& replacements() {
    static std::map<DosHandle, Replacement> r;
    return r;
}

bool fail(int error) {
    dos_errno = error;
    errno = error;
    return false;
}

// Flushes a directory, so that a rename or a new name in it survives a power cut. File systems
// that cannot flush a directory say EINVAL, and a directory its user may write but not read
// cannot be opened to be flushed: neither is a failure of the save, which has taken place.
bool sync_directory(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) return true;
    if (fd < 0) return fail(errno);
    int result = fsync(fd);
    int e = errno;
    close(fd);
    if (result != 0 && e != EINVAL && e != EROFS) return fail(e);
    return true;
}

// Removes a file only while it is still the one this program created.
void remove_if_ours(const std::string& host_path, dev_t dev, ino_t ino) {
    struct stat st;
    if (lstat(host_path.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino) unlink(host_path.c_str());
    dir_index_forget();
}

// Creates the temporary file exclusively under the first free name; -1 when none is free.
int create_temporary(const DosResolved& r, const std::string& target, bool through_link, Replacement* out) {
    std::string dir = host_directory_of(target);
    // Beside a file of the drive the temporary file has a DOS name; beside a link's target it
    // is named after the target.
    std::string base = through_link ? host_base_of(target) : r.dos_path.substr(r.dos_path.rfind('\\') + 1);
    base = base.substr(0, base.find('.'));
    for (int i = 0; i < TEMPORARY_NAMES; ++i) {
        std::string name = base + (i == 0 ? ".$$$" : ".$$" + std::to_string(i));
        if (!through_link) {
            // Case variants are one DOS name: any of them makes the name taken.
            std::string dos_path = r.dos_path.substr(0, r.dos_path.rfind('\\') + 1) + name;
            DosResolved t = dos_resolve(dos_path, true);
            if (!t.ok) return fail(t.error), -1;
            if (t.exists) continue;
        }
        std::string host = dir + "/" + name;
        int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fail(errno), -1;
        }
        struct stat st;
        fstat(fd, &st);
        out->temporary = host;
        out->dos_name = name;
        out->dev = st.st_dev;
        out->ino = st.st_ino;
        dir_index_forget();
        return fd;
    }
    return fail(EEXIST), -1;
}

// The mode, owner and group of the file being replaced, for its successor. Changing the owner
// needs privileges a user rarely has; the group is tried on its own, the mode always.
void copy_mode_and_owner(int fd, const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) != 0) return;
    if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, uid_t(-1), st.st_gid) != 0) {
    }
    if (fchmod(fd, st.st_mode & 07777) != 0) {
    }
}

}  // namespace

DosHandle dos_replace_begin(const char* path) {
    if (!path || !*path) return fail(ENOENT), DOS_NO_HANDLE;
    DosResolved r = dos_resolve(path, true);
    if (!r.ok) return fail(r.error), DOS_NO_HANDLE;
    std::string target = r.exists ? host_real_target(r.host_path) : r.host_path;
    if (target.empty()) return fail(errno), DOS_NO_HANDLE;
    struct stat st;
    if (stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return fail(EISDIR), DOS_NO_HANDLE;
        if (!S_ISREG(st.st_mode)) return fail(EACCES), DOS_NO_HANDLE;
    }
    dos_ignore_file_size_signal();
    Replacement rep;
    rep.target = target;
    int fd = create_temporary(r, target, target != r.host_path, &rep);
    if (fd < 0) return DOS_NO_HANDLE;
    DosHandle h = dos_adopt_host_file(fd);
    if (h == DOS_NO_HANDLE) {
        remove_if_ours(rep.temporary, rep.dev, rep.ino);
        return fail(EMFILE), DOS_NO_HANDLE;
    }
    replacements()[h] = rep;
    return h;
}

bool dos_replace_commit(DosHandle h) {
    auto it = replacements().find(h);
    if (it == replacements().end()) return fail(EBADF);
    Replacement rep = it->second;
    replacements().erase(it);
    int fd = dos_host_descriptor(h);
    dos_forget_handle(h);
    int error = 0;
    struct stat st;
    if (fsync(fd) != 0) error = errno;
    // The file being replaced may have changed since the start; what is no regular file now
    // is still not replaced.
    if (!error && stat(rep.target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) error = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    if (!error) copy_mode_and_owner(fd, rep.target);
    if (close(fd) != 0 && !error) error = errno;
    if (!error && std::rename(rep.temporary.c_str(), rep.target.c_str()) != 0) error = errno;
    if (error) {
        remove_if_ours(rep.temporary, rep.dev, rep.ino);
        return fail(error);
    }
    dir_index_forget();
    return sync_directory(host_directory_of(rep.target));
}

void dos_replace_abandon(DosHandle h) {
    auto it = replacements().find(h);
    if (it == replacements().end()) return;
    Replacement rep = it->second;
    replacements().erase(it);
    int fd = dos_host_descriptor(h);
    dos_forget_handle(h);
    if (fd >= 0) close(fd);
    remove_if_ours(rep.temporary, rep.dev, rep.ino);
}

const char* dos_replace_temporary_name(DosHandle h) {
    auto it = replacements().find(h);
    return it == replacements().end() ? "" : it->second.dos_name.c_str();
}

bool dos_keep_copy(const char* from, const char* to) {
    DosResolved a = dos_resolve(from);
    if (!a.ok) return fail(a.error);
    if (!a.exists) return fail(ENOENT);
    std::string source = host_real_target(a.host_path);
    if (source.empty()) return fail(errno);
    DosResolved b = dos_resolve(to, true);
    if (!b.ok) return fail(b.error);
    if (b.exists) return fail(EEXIST);
    struct stat st;
    if (stat(source.c_str(), &st) != 0) return fail(errno);
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (!S_ISREG(st.st_mode)) return fail(EACCES);

    // link() never replaces an existing name.
    if (link(source.c_str(), b.host_path.c_str()) == 0) {
        dir_index_forget();
        return sync_directory(host_directory_of(b.host_path));
    }
    if (errno == EEXIST) return fail(EEXIST);

    bool not_regular = false;
    int in = dos_open_regular(source, O_RDONLY, 0, &not_regular);
    if (in < 0) return fail(errno);
    dos_ignore_file_size_signal();
    int out = open(b.host_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, st.st_mode & 0666);
    if (out < 0) {
        int e = errno;
        close(in);
        return fail(e);
    }
    struct stat made;
    fstat(out, &made);
    dir_index_forget();
    int error = 0;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n && !error;) {
            ssize_t w = write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) error = errno;
            else done += w;
        }
        if (error) break;
    }
    close(in);
    if (!error && fsync(out) != 0) error = errno;
    if (close(out) != 0 && !error) error = errno;
    if (error) {
        remove_if_ours(b.host_path, made.st_dev, made.st_ino);
        return fail(error);
    }
    return sync_directory(host_directory_of(b.host_path));
}
