// Replacing a file so that it is never half written, and keeping a copy of one.
//
// The new contents go into a temporary file created beside the file being replaced, which
// takes its place (a rename) only when every byte is on the disk; the directory is flushed
// after the rename, so that a power cut leaves the old file or the new one. The temporary
// file is created exclusively, never through a link, under a name nothing else has: NAME.$$$
// for NAME.EXT, or NAME.$$1 ... NAME.$$9 when that is taken. A file that is not ours is never
// written to or removed.
//
// The new file gets the mode, and where the host permits it the owner and group, of the file
// it replaces. The replaced file's other hard links, if it had any, keep the previous contents:
// a rename gives the name a new file and leaves the old one to its other names.
//
// When the name is a link the user placed, the link stays and its target is replaced, with
// the temporary file beside the target.
#pragma once

#include "platform/dos_files.h"

// A handle to write the new contents of path to, or DOS_NO_HANDLE (dos_errno: EISDIR for a
// directory, EACCES for something that is no regular file, EEXIST when every temporary name
// is taken, or what creating the file reported).
DosHandle dos_replace_begin(const char* path);
// Flushes and closes the handle and puts the new file in place of the old one. False when any
// step failed: the old file is then as it was and the temporary file is gone.
bool dos_replace_commit(DosHandle h);
// Closes the handle and removes the temporary file, if it is still the one created.
void dos_replace_abandon(DosHandle h);
// The DOS name of the temporary file of an open replacement ("" for another handle), for tests.
const char* dos_replace_temporary_name(DosHandle h);

// Keeps the contents of the existing file from under the new name to, which must not exist:
// nothing there is ever replaced (EEXIST). A second name of the same file where the file
// system allows it, a copy otherwise. False on failure, with nothing left behind.
bool dos_keep_copy(const char* from, const char* to);
