// The host side of the DOS file layer, shared by its own services (dos_files, dos_replace);
// the program never includes this.
#pragma once

#include <string>
#include <sys/types.h>

#include "platform/dos_files.h"

// Ignores SIGXFSZ, so that a write past a file-size limit fails with EFBIG.
void dos_ignore_file_size_signal();
// open(2) of a host file that must be a regular file: FIFOs and devices never block the call
// and are closed again untouched. -1 with errno set on failure (ENOENT for what is no regular
// file, EACCES for a directory); *not_regular tells that case apart.
int dos_open_regular(const std::string& host_path, int flags, mode_t mode, bool* not_regular);
// A host descriptor under a new DOS handle (closed when no handle is free).
DosHandle dos_adopt_host_file(int fd);
// The descriptor behind a handle, or -1.
int dos_host_descriptor(DosHandle h);
// Drops a handle whose descriptor the caller closes itself.
void dos_forget_handle(DosHandle h);
