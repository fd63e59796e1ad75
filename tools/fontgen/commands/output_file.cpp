/*
 * Guards a command's result file and writes it. The two checks can be called before long work
 * starts, so that a bad target is refused early. write_output runs check_output again just before
 * it hands the bytes to host_write_file, since the target may have changed in between. Refusals
 * and failed writes come out as std::runtime_error, so there is no result for a caller to test.
 */
#include "commands/output_file.h"

#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>

#include "platform/host_write.h"

void check_output(const std::string& path, bool replace) {
    struct stat st;
    // lstat looks at the name itself, so a link whose target is gone still counts as there.
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw std::runtime_error(path + " is a directory; name a file to write");
        if (!replace) throw std::runtime_error(path + " is there already; fontgen replaces a file only with --replace");
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            throw std::runtime_error(path + " is not a regular file; fontgen does not replace it");
    }
    std::string dir = host_directory_of(path);
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw std::runtime_error("cannot write " + path + ": there is no directory " + dir);
}

void check_not_input(const std::string& path, const std::vector<std::string>& inputs) {
    struct stat out, in;
    // stat follows links, and device and inode together identify a file, so a hard link or another
    // spelling of an input's path is caught too.
    if (stat(path.c_str(), &out) != 0) return;
    for (const std::string& input : inputs)
        if (stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
            throw std::runtime_error(path + " is the file " + input + " that is read; name another file to write");
}

void write_output(const std::string& path, const std::string& bytes, bool replace) {
    check_output(path, replace);
    std::string why;
    // The EEXIST test below reads errno, so no call that may change it can come between.
    if (host_write_file(path, bytes.data(), bytes.size(), &why, replace)) return;
    // A file that appeared since the check is not replaced either.
    if (errno == EEXIST) throw std::runtime_error(path + " is there already; fontgen replaces a file only with --replace");
    throw std::runtime_error(why);
}

void write_output(const std::string& path, const std::vector<uint8_t>& bytes, bool replace) {
    write_output(path, std::string(bytes.begin(), bytes.end()), replace);
}
