// How the substitute PC's drives map onto the host file system.
//
// Drive C: is the directory the program was started in, mounted the way an emulator mounts a
// folder. Further drives come from VEK_DRIVES ("D=/some/dir;E=/other"; C cannot be remounted).
// Every drive has its own current directory, starting at its root. Names are 8.3 and
// case-insensitive; a host name that does not fit 8.3, or that starts with a dot, does not exist
// for DOS. No path, however it is written, leads outside the folder its drive is mounted on: a
// directory reached through a link must lie inside it. A link to a file that the user placed in
// the folder is followed wherever it points, as the user asked by placing it.
//
// The built-in layer: the system files the program opens by fixed names (vekvideo.drv, vek.kor,
// vek.eng, vek.lin, vek.grf) are served read-only from the directories of VEK_SYSTEM_DIRS
// ("/a:/b", the first that holds the file) when the root of C: has no entry of that name, the
// way an emulator's built-in drive serves its own programs. Nothing else sees them: they are not
// listed, cannot be deleted or written, and a file of the same name on C: always wins.
#pragma once

#include <string>

// 0 = A:, 1 = B:, 2 = C:, ...
int dos_current_drive();
bool dos_set_current_drive(int drive);
// The current directory of a drive without drive letter and leading backslash ("" = root),
// upper case, backslash separated.
std::string dos_current_directory(int drive);
bool dos_set_current_directory(int drive, const std::string& dos_dir);
// Host folder of a mounted drive, or "" when nothing is mounted there.
std::string dos_drive_root(int drive);
void dos_mount(int drive, const std::string& host_dir);

// True when name (no path) is a valid 8.3 file name: 1-8 name characters, an optional dot
// and 0-3 extension characters, all from the DOS set.
bool dos_is_valid_name(const std::string& name);
// Upper-case DOS spelling of a host name, or "" when it does not fit 8.3 or is hidden.
std::string dos_name_of_host(const std::string& host_name);

struct DosResolved {
    bool ok = false;
    int error = 0;            // errno value when !ok
    int drive = 2;
    std::string dos_path;     // "\DIR\FILE.EXT", upper case
    std::string host_path;    // what the host calls it (existing spelling, or the new name)
    bool exists = false;
};

// True when host_path, with links followed, lies inside the folder the drive is mounted on.
bool dos_inside_drive(int drive, const std::string& host_path);
// The host file the built-in layer serves for a DOS path, or "" when it serves none (not one of
// the fixed names in the root of C:, or no system directory holds it). Ask only after C: itself
// has no entry of that name.
std::string dos_system_file(const std::string& dos_path);
// When several host names of one directory have the DOS name dos_name (they differ only in
// case), one of them is the file DOS sees: the exact upper-case spelling, else the smallest
// host name. True when candidate beats current. Opening and searching both follow this rule,
// so they agree on which host file a name means.
bool dos_host_name_wins(const std::string& candidate, const std::string& current, const std::string& dos_name);

// Resolves a DOS path against the current drive and directory. With for_create the last
// component may be missing; it then gets its upper-case DOS spelling on the host.
DosResolved dos_resolve(const std::string& dos_path, bool for_create = false);

// Forget mounts and current directories (the next use mounts C: on the working directory).
void dos_paths_reset();
