/*
 * Turns DOS paths into host paths. One lazily built table holds each drive's host folder and
 * current directory, and every lookup goes through it. A path is first reduced to a drive and a
 * list of upper-case 8.3 names. dos_resolve then walks that list down from the drive's root,
 * asking the directory index for the host spelling of each name, and refuses results that links
 * carry outside the root. dos_system_file uses the same reduction for its fallback, so both read a
 * path alike.
 */
#include "platform/dos_paths.h"

#include "platform/dir_index.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/settings.h"

namespace {

constexpr int DRIVES = 26;
constexpr int DRIVE_C = 2;

// The system files the program opens by fixed names at start-up; the built-in layer serves
// these and nothing else.
constexpr const char* SYSTEM_FILES[] = {"VEKVIDEO.DRV", "VEK.KOR", "VEK.ENG", "VEK.LIN", "VEK.GRF"};

// An empty root marks a drive with nothing mounted, and an empty current directory means the
// drive's root.
struct DriveTable {
    bool initialised = false;
    std::string roots[DRIVES];
    std::string current_dirs[DRIVES];
    int current = DRIVE_C;
    std::vector<std::string> system_dirs;
};

// An empty name stays empty instead of turning into the working directory.
std::string absolute(const std::string& dir, const std::string& cwd) {
    return dir.empty() || dir[0] == '/' ? dir : cwd + "/" + dir;
}

void read_drive_settings(DriveTable& t, const std::string& cwd) {
    const char* mounts = std::getenv("VEK_DRIVES");
    if (!mounts) return;
    std::string s = mounts;
    size_t pos = 0;
    // When no separator is left, end is the string's length and pos becomes one more, which ends
    // the loop. An empty item, as after a trailing ';', is skipped without a message.
    while (pos <= s.size()) {
        size_t end = s.find(';', pos);
        if (end == std::string::npos) end = s.size();
        std::string item = s.substr(pos, end - pos);
        pos = end + 1;
        if (item.empty()) continue;
        // At least three characters are needed, so "D=" without a directory is reported too.
        if (item.size() <= 2 || item[1] != '=' || !std::isalpha(static_cast<unsigned char>(item[0]))) {
            say_about_setting("vekfont: VEK_DRIVES item '" + item + "' is not LETTER=DIRECTORY; ignored");
            continue;
        }
        // The letter becomes a table index: 'd' gives 3. When a letter is listed twice, the later
        // item replaces the earlier one.
        int d = std::toupper(static_cast<unsigned char>(item[0])) - 'A';
        // C: is the directory the manager was started in, where its library is read and
        // written; a setting must not move it elsewhere behind the user's back.
        if (d == DRIVE_C) {
            say_about_setting("vekfont: VEK_DRIVES cannot mount C: (C: is the start directory); '" + item + "' ignored");
            continue;
        }
        if (d >= 0 && d < DRIVES) t.roots[d] = absolute(item.substr(2), cwd);
    }
}

// Directories keep the order in which they are listed, since dos_system_file takes the first
// match.
void read_system_dirs(DriveTable& t, const std::string& cwd) {
    const char* dirs = std::getenv("VEK_SYSTEM_DIRS");
    if (!dirs) return;
    std::string s = dirs;
    size_t pos = 0;
    while (pos <= s.size()) {
        size_t end = s.find(':', pos);
        if (end == std::string::npos) end = s.size();
        if (end > pos) t.system_dirs.push_back(absolute(s.substr(pos, end - pos), cwd));
        pos = end + 1;
    }
}

DriveTable& table() {
    static DriveTable t;
    if (!t.initialised) {
        t.initialised = true;
        char buf[PATH_MAX];
        // If the working directory cannot be read, cwd is empty and C: counts as not mounted.
        std::string cwd = getcwd(buf, sizeof buf) ? buf : "";
        t.roots[DRIVE_C] = cwd;
        read_drive_settings(t, cwd);
        read_system_dirs(t, cwd);
    }
    return t;
}

bool is_dos_name_char(unsigned char c) {
    if (std::isalnum(c)) return true;
    // strchr also finds the terminating zero of its string, so a zero byte has to be ruled out
    // separately.
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Empty components vanish, so doubled, leading and trailing separators make no difference:
// "\A\\B\" gives A and B.
std::vector<std::string> split_components(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// The drive and the components from its root of a DOS path, with "." and ".." taken out
// ('..' stops at the root) and names in upper case without a trailing dot. False when the
// drive has nothing mounted or a component is no valid 8.3 name.
bool canonical_parts(const std::string& dos_path, int* drive, std::vector<std::string>* parts) {
    DriveTable& t = table();
    std::string path = dos_path;
    *drive = t.current;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        *drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A';
        path = path.substr(2);
    }
    if (*drive < 0 || *drive >= DRIVES || t.roots[*drive].empty()) return false;
    parts->clear();
    bool absolute_path = !path.empty() && (path[0] == '\\' || path[0] == '/');
    // A path without a leading separator starts from its own drive's current directory, even after
    // a drive letter. With FONTS current on D:, "D:..\a.b" starts as FONTS, loses it to "..", and
    // ends as A.B.
    if (!absolute_path) *parts = split_components(t.current_dirs[*drive]);
    for (const std::string& p : split_components(path)) {
        if (p == ".") continue;
        if (p == "..") {
            if (!parts->empty()) parts->pop_back();
            continue;
        }
        parts->push_back(upper(p));
    }
    // Checked once ".." has had its say: a component it takes away is no part of the path.
    for (std::string& n : *parts) {
        if (!n.empty() && n.back() == '.') n.pop_back();
        if (!dos_is_valid_name(n)) return false;
    }
    return true;
}

// True when host_path, with links followed, still lies inside root.
bool inside_root(const std::string& root, const std::string& host_path) {
    char real_root[PATH_MAX], real_path[PATH_MAX];
    if (!realpath(root.c_str(), real_root)) return false;
    if (!realpath(host_path.c_str(), real_path)) return false;
    // A matching prefix is not enough: with root /a/b, the path /a/bc also matches, but the
    // character at n is 'c' and not '/' or the end. The root "/" is its own case, because its
    // slash is already part of the prefix. A path that does not exist fails realpath and counts as
    // outside.
    size_t n = std::strlen(real_root);
    if (std::strncmp(real_root, real_path, n) != 0) return false;
    return real_path[n] == '\0' || real_path[n] == '/' || (n == 1 && real_root[0] == '/');
}

// The type from the directory entry saves a system call; lstat is asked only when the file system
// gave DT_UNKNOWN.
bool is_link(const std::string& host_path, unsigned char type) {
    if (type == DT_LNK) return true;
    if (type != DT_UNKNOWN) return false;
    struct stat st;
    return lstat(host_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

bool dos_host_name_wins(const std::string& candidate, const std::string& current, const std::string& dos_name) {
    // The exact upper-case spelling first; among case variants the choice must not depend on
    // the host's directory order.
    if (current == dos_name || current == dos_name + ".") return false;
    if (candidate == dos_name || candidate == dos_name + ".") return true;
    // Bytes are compared, so capitals sort first: "Vek.kor" beats "vek.KOR".
    return candidate < current;
}

bool dos_inside_drive(int drive, const std::string& host_path) {
    if (drive < 0 || drive >= DRIVES || table().roots[drive].empty()) return false;
    return inside_root(table().roots[drive], host_path);
}

int dos_current_drive() { return table().current; }

bool dos_set_current_drive(int drive) {
    // A drive with nothing mounted is refused and the current drive stays as it was.
    if (drive < 0 || drive >= DRIVES || table().roots[drive].empty()) return false;
    table().current = drive;
    return true;
}

std::string dos_current_directory(int drive) {
    if (drive < 0 || drive >= DRIVES) return "";
    return table().current_dirs[drive];
}

bool dos_set_current_directory(int drive, const std::string& dos_dir) {
    if (drive < 0 || drive >= DRIVES) return false;
    // Stored without checking that the directory exists; a wrong one shows up when a relative path
    // is resolved.
    table().current_dirs[drive] = upper(dos_dir);
    return true;
}

std::string dos_drive_root(int drive) {
    if (drive < 0 || drive >= DRIVES) return "";
    return table().roots[drive];
}

void dos_mount(int drive, const std::string& host_dir) {
    if (drive < 0 || drive >= DRIVES) return;
    table().roots[drive] = host_dir;
    // The old current directory belonged to the folder mounted before, so the drive starts at its
    // root again.
    table().current_dirs[drive].clear();
}

bool dos_is_valid_name(const std::string& name) {
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    // "A.B.C" splits into base "A" and extension "B.C", which passes the length test; the second
    // dot rules it out.
    if (ext.find('.') != std::string::npos) return false;
    for (unsigned char c : base)
        if (!is_dos_name_char(c)) return false;
    for (unsigned char c : ext)
        if (!is_dos_name_char(c)) return false;
    return true;
}

std::string dos_name_of_host(const std::string& host_name) {
    if (host_name.empty() || host_name[0] == '.') return "";
    if (!dos_is_valid_name(host_name)) return "";
    std::string n = upper(host_name);
    // "readme." becomes "README", the same form canonical_parts gives, so names from both sides
    // compare equal.
    if (!n.empty() && n.back() == '.') n.pop_back();
    return n;
}

DosResolved dos_resolve(const std::string& dos_path, bool for_create) {
    DriveTable& t = table();
    DosResolved r;
    std::vector<std::string> parts;
    int drive = t.current;
    if (!canonical_parts(dos_path, &drive, &parts)) {
        // The drive is filled in on failure too, so a caller can tell which one was meant.
        r.drive = drive;
        r.error = ENOENT;
        return r;
    }
    r.drive = drive;
    std::string host = t.roots[drive], parent = host;
    bool through_link = false, final_link = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& name = parts[i];
        bool last = i + 1 == parts.size();
        // After the loop, parent is the directory holding the last component, which exists even
        // when for_create lets that component be missing.
        parent = host;
        const DirIndexEntry* entry = dir_index_find(host, name);
        if (!entry) {
            // A missing directory on the way is an error even with for_create; only the final name
            // may be new.
            if (!(last && for_create)) {
                r.error = ENOENT;
                return r;
            }
            host += '/';
            host += name;
        } else {
            host += '/';
            // The host path takes the spelling on disk while dos_path takes the DOS one: a host
            // folder "Fonts" gives "/Fonts" here and "\FONTS" there.
            host += entry->host;
            if (last) r.exists = true;
            if (is_link(host, entry->type)) (last ? final_link : through_link) = true;
        }
        r.dos_path += '\\';
        r.dos_path += name;
    }
    if (parts.empty()) {
        r.exists = true;
        r.dos_path.assign(1, '\\');
    }
    // A directory reached through a link must still lie inside the mounted folder, so no path
    // leads out of it. A link to a file the user placed here may point anywhere: reading
    // through it is what the user asked for (the openers take regular files only).
    if (through_link && !inside_root(t.roots[drive], parent)) {
        r.error = EACCES;
        return r;
    }
    if (final_link) {
        struct stat st;
        // stat follows the link. One whose target is missing fails here and still resolves, with
        // exists set, so the link itself can be deleted.
        if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && !inside_root(t.roots[drive], host)) {
            r.error = EACCES;
            return r;
        }
    }
    r.host_path = host;
    r.ok = true;
    return r;
}

std::string dos_system_file(const std::string& dos_path) {
    int drive = 0;
    std::vector<std::string> parts;
    // The single component must remain after the current directory is added: with FONTS current on
    // C:, "vek.kor" becomes two parts and is not served.
    if (!canonical_parts(dos_path, &drive, &parts) || drive != DRIVE_C || parts.size() != 1) return "";
    bool fixed = false;
    for (const char* name : SYSTEM_FILES) fixed = fixed || parts[0] == name;
    if (!fixed) return "";
    for (const std::string& dir : table().system_dirs) {
        const DirIndexEntry* entry = dir_index_find(dir, parts[0]);
        if (!entry) continue;
        std::string host = dir + "/" + entry->host;
        struct stat st;
        // An entry that is no regular file does not end the search; the next directory is tried.
        if (stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return host;
    }
    return "";
}

void dos_paths_reset() {
    DriveTable& t = table();
    t = DriveTable{};
    dir_index_forget();
    // Builds the table again at once, so the working directory and environment at the time of the
    // reset are the ones that count.
    table();
}
