// Writing a whole file of the host under a name the user gave (a picture of the screen, a video
// driver), so that it is never left half written and nothing else is touched.
//
// The bytes go into a temporary file created exclusively beside the file, under a hidden name
// nothing else has (.NAME.XXXXXX), which takes the name (a rename) only when every byte is on
// the disk. When a write fails (a full disk, a file-size limit: SIGXFSZ is ignored meanwhile,
// so the write fails with EFBIG instead of the process being killed) the temporary file is
// removed and the file under the name is as it was.
//
// Only a regular file or a new name is written: a FIFO, a device, a socket or a directory under
// the name is refused without being opened (opening a FIFO to write would wait for a reader
// for ever). A link the user placed stays and its target is replaced, the temporary file beside
// the target. A replaced file's mode, and where the host permits it its group, go to its
// successor; a new file gets the mode the umask leaves of 0666.
#pragma once

#include <cstddef>
#include <string>

// True when the bytes are in place under path. Otherwise false, and *why says in one line why
// (naming path; "is a FIFO, not a regular file", or the system's text for the error). With
// replace_existing false the name is taken only while nothing has it, so a file that appears
// meanwhile is not replaced either (false, errno EEXIST).
bool host_write_file(const std::string& path, const void* bytes, size_t size, std::string* why,
                     bool replace_existing = true);

// The directory part of a host path ("." when it has none) and the name after the last slash.
std::string host_directory_of(const std::string& path);
std::string host_base_of(const std::string& path);
// The file a name stands for: the target of a link the user placed, else the name itself;
// empty (errno set) for a link that leads nowhere.
std::string host_real_target(const std::string& path);
