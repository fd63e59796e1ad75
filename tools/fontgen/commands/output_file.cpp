#include "commands/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::runtime_error failure(const std::string& what, const std::string& path) {
    return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

void check_output(const std::string& path, bool replace) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw std::runtime_error(path + " is a directory; name a file to write");
        if (!replace) throw std::runtime_error(path + " is there already; fontgen replaces a file only with --replace");
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            throw std::runtime_error(path + " is not a regular file; fontgen does not replace it");
    }
    std::string dir = directory_of(path);
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw std::runtime_error("cannot write " + path + ": there is no directory " + dir);
}

void check_not_input(const std::string& path, const std::vector<std::string>& inputs) {
    struct stat out, in;
    if (stat(path.c_str(), &out) != 0) return;
    for (const std::string& input : inputs)
        if (stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
            throw std::runtime_error(path + " is the file " + input + " that is read; name another file to write");
}

void write_output(const std::string& path_given, const std::string& bytes, bool replace) {
    check_output(path_given, replace);
    // A link is read through: its target is what is replaced, and the link stays.
    std::string path = path_given;
    struct stat st;
    if (replace && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* target = realpath(path.c_str(), nullptr);
        if (!target) throw failure("cannot follow the link", path);
        path = target;
        free(target);
    }
    std::string temp = directory_of(path) + "/.fontgen-XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) throw failure("cannot write beside", path);
    temp = name.data();
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int e = errno;
            close(fd);
            unlink(temp.c_str());
            errno = e;
            throw failure("cannot write", path);
        }
        done += size_t(n);
    }
    // The file gets the mode of the one it replaces, or that of a new file of the user's.
    struct stat old;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : 0666 & ~mask);
    if (fsync(fd) != 0 || close(fd) != 0) {
        int e = errno;
        unlink(temp.c_str());
        errno = e;
        throw failure("cannot write", path);
    }
    // Without --replace the name is taken only while it is free, so a file that appeared in
    // the meantime is not replaced either.
    int placed;
    bool linked = false;
    if (replace) {
        placed = rename(temp.c_str(), path.c_str());
    } else {
        placed = renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
        // A file system that cannot rename without replacing: a second name, then the first
        // goes.
        if (placed != 0 && errno == EINVAL) placed = link(temp.c_str(), path.c_str()), linked = true;
    }
    int e = errno;
    if (placed != 0 || linked) unlink(temp.c_str());
    errno = e;
    if (placed != 0) {
        if (errno == EEXIST) throw std::runtime_error(path + " is there already; fontgen replaces a file only with --replace");
        throw failure("cannot write", path);
    }
}

void write_output(const std::string& path, const std::vector<uint8_t>& bytes, bool replace) {
    write_output(path, std::string(bytes.begin(), bytes.end()), replace);
}
