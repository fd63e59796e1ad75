#include "platform/dos_paths.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int DRIVES = 26;

struct DriveTable {
    bool initialised = false;
    std::string roots[DRIVES];
    std::string current_dirs[DRIVES];
    int current = 2;
};

DriveTable& table() {
    static DriveTable t;
    if (!t.initialised) {
        t.initialised = true;
        char buf[PATH_MAX];
        if (getcwd(buf, sizeof buf)) t.roots[2] = buf;
        if (const char* mounts = std::getenv("VEK_DRIVES")) {
            std::string s = mounts;
            size_t pos = 0;
            while (pos <= s.size()) {
                size_t end = s.find(';', pos);
                if (end == std::string::npos) end = s.size();
                std::string item = s.substr(pos, end - pos);
                if (item.size() > 2 && item[1] == '=' && std::isalpha(static_cast<unsigned char>(item[0]))) {
                    int d = std::toupper(static_cast<unsigned char>(item[0])) - 'A';
                    if (d >= 0 && d < DRIVES) t.roots[d] = item.substr(2);
                }
                pos = end + 1;
            }
        }
    }
    return t;
}

bool is_dos_name_char(unsigned char c) {
    if (std::isalnum(c)) return true;
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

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

// The host entry in dir whose DOS spelling is name, or "".
std::string find_host_entry(const std::string& dir, const std::string& name) {
    DIR* d = opendir(dir.c_str());
    if (!d) return "";
    std::string found;
    while (dirent* e = readdir(d)) {
        std::string host = e->d_name;
        if (dos_name_of_host(host) != name) continue;
        if (found.empty() || dos_host_name_wins(host, found, name)) found = host;
    }
    closedir(d);
    return found;
}

// True when host_path, with links followed, still lies inside root.
bool inside_root(const std::string& root, const std::string& host_path) {
    char real_root[PATH_MAX], real_path[PATH_MAX];
    if (!realpath(root.c_str(), real_root)) return false;
    if (!realpath(host_path.c_str(), real_path)) return false;
    size_t n = std::strlen(real_root);
    if (std::strncmp(real_root, real_path, n) != 0) return false;
    return real_path[n] == '\0' || real_path[n] == '/' || (n == 1 && real_root[0] == '/');
}

}  // namespace

bool dos_host_name_wins(const std::string& candidate, const std::string& current, const std::string& dos_name) {
    // The exact upper-case spelling first; among case variants the choice must not depend on
    // the host's directory order.
    if (current == dos_name || current == dos_name + ".") return false;
    if (candidate == dos_name || candidate == dos_name + ".") return true;
    return candidate < current;
}

bool dos_inside_drive(int drive, const std::string& host_path) {
    if (drive < 0 || drive >= DRIVES || table().roots[drive].empty()) return false;
    return inside_root(table().roots[drive], host_path);
}

int dos_current_drive() { return table().current; }

bool dos_set_current_drive(int drive) {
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
    table().current_dirs[drive].clear();
}

bool dos_is_valid_name(const std::string& name) {
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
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
    if (!n.empty() && n.back() == '.') n.pop_back();
    return n;
}

DosResolved dos_resolve(const std::string& dos_path, bool for_create) {
    DriveTable& t = table();
    DosResolved r;
    std::string path = dos_path;
    int drive = t.current;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A';
        path = path.substr(2);
    }
    r.drive = drive;
    if (drive < 0 || drive >= DRIVES || t.roots[drive].empty()) {
        r.error = ENOENT;
        return r;
    }
    std::vector<std::string> parts;
    bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
    if (!absolute) parts = split_components(t.current_dirs[drive]);
    for (const std::string& p : split_components(path)) {
        if (p == ".") continue;
        if (p == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(upper(p));
    }
    std::string host = t.roots[drive];
    r.dos_path.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& name = parts[i];
        bool last = i + 1 == parts.size();
        std::string n = name;
        if (!n.empty() && n.back() == '.') n.pop_back();
        if (!dos_is_valid_name(n)) {
            r.error = ENOENT;
            return r;
        }
        std::string entry = find_host_entry(host, n);
        if (entry.empty()) {
            if (!(last && for_create)) {
                r.error = ENOENT;
                return r;
            }
            entry = n;
        } else if (last) {
            r.exists = true;
        }
        host += "/" + entry;
        r.dos_path += "\\" + n;
    }
    if (parts.empty()) {
        r.exists = true;
        r.dos_path = "\\";
    }
    // A link must not lead outside the mounted folder; a file about to be made is checked
    // through the folder it will lie in.
    std::string check = r.exists ? host : host.substr(0, host.rfind('/'));
    if (!inside_root(t.roots[drive], check)) {
        r.error = EACCES;
        return r;
    }
    r.host_path = host;
    r.ok = true;
    return r;
}

void dos_paths_reset() {
    DriveTable& t = table();
    t = DriveTable{};
    table();
}
