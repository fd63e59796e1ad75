// libFuzzer target: the whole manager, started in-process in a folder of fonts, a library, a
// subdirectory and links that lead out of it, fed any keys. After every run the tree is
// checked: nothing outside the folder changed; inside it no file appeared but the library,
// which is a whole one, no file changed but the library, and no temporary file was left (files
// may be gone: the keys may delete them in the file selector). Then the tree is put back as it
// was.
//
// Input: keys (fuzz_support.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "app/startup.h"
#include "driver/image_format.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos_files.h"
#include "support/machine.h"

namespace {

namespace fs = std::filesystem;

// What a path holds: a file's bytes, a directory, or a link's target.
struct Node {
    enum Kind { file, directory, link } kind;
    std::string content;
    friend bool operator==(const Node&, const Node&) = default;
};
using Tree = std::map<std::string, Node>;

FUZZ_ORACLE Tree snapshot(const fs::path& root) {
    Tree tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // Named by the path itself: fs::relative would follow a link and name it by its target.
        std::string name = it->path().lexically_relative(root).string();
        if (it->is_symlink())
            tree[name] = {Node::link, fs::read_symlink(it->path()).string()};
        else if (it->is_directory())
            tree[name] = {Node::directory, ""};
        else
            tree[name] = {Node::file, fuzz_read_file(it->path())};
    }
    return tree;
}

FUZZ_ORACLE void put_back(const fs::path& root, const Tree& want) {
    for (const auto& [name, node] : snapshot(root))
        if (!want.count(name)) fs::remove_all(root / name);
    for (const auto& [name, node] : want) {
        fs::path p = root / name;
        if (node.kind == Node::directory) fs::create_directories(p);
    }
    Tree now = snapshot(root);
    for (const auto& [name, node] : want) {
        auto found = now.find(name);
        if (found != now.end() && found->second == node) continue;
        fs::path p = root / name;
        if (node.kind == Node::link) {
            fs::remove(p);
            fs::create_symlink(node.content, p);
        } else if (node.kind == Node::file) {
            fs::permissions(p.parent_path(), fs::perms::owner_all, fs::perm_options::add);
            fuzz_write_file(p.string(), node.content);
        }
    }
}

Tree folder, outside;

std::string library_of(const std::vector<std::pair<int, std::string>>& entries) {
    std::string lib(24604, '\0');
    int count[2] = {};
    for (const auto& [area, name] : entries) {
        size_t at = 23044 + 780 * size_t(area) + 13 * size_t(count[area]++);
        lib.replace(at, name.size(), name);
    }
    lib[0] = char(count[0]);
    lib[2] = char(count[1]);
    return lib;
}

void make_tree() {
    fs::create_directories("C/FONTS");
    fs::create_directories("OUTSIDE");
    const std::string home = VEK_HOME_DIR;
    for (const char* f : {"VEK.LIN", "VEK.GRF", "VEK.ENG", "VEK.KOR", "UNIBOLD.KOR", "TERMBOLD.ENG"})
        fs::copy_file(home + "/" + f, std::string("C/") + f);
    fs::copy_file(home + "/UNIGLYPH.KOR", "C/FONTS/UNIGLYPH.KOR");
    fs::copy_file(home + "/FIXED.ENG", "C/FONTS/FIXED.ENG");
    fs::copy_file(home + "/VEK.KOR", "OUTSIDE/SECRET.KOR");
    fuzz_write_file("OUTSIDE/NOTE.TXT", "not the manager's");
    fuzz_write_file("C/README.TXT", "a file of the user's");
    std::vector<uint8_t> driver = drvimg::build(drvimg::Settings{});
    fuzz_write_file("C/VEKVIDEO.DRV", std::string(driver.begin(), driver.end()));
    fuzz_write_file("C/VEKFONT.LIB", library_of({{0, "VEK.KOR"}, {0, "UNIBOLD.KOR"}, {1, "VEK.ENG"},
                                                 {1, "TERMBOLD.ENG"}, {1, "MISSING.ENG"}}));
    fs::create_directory_symlink("../OUTSIDE", "C/OUT");
    fs::create_symlink("../OUTSIDE/SECRET.KOR", "C/LINK.KOR");
}

FUZZ_ORACLE void check_tree() {
    fuzz_check(snapshot("../OUTSIDE") == outside, "nothing outside the folder changed");
    Tree now = snapshot(".");
    for (const auto& [name, node] : now) {
        auto before = folder.find(name);
        if (name == "VEKFONT.LIB") {
            fuzz_check(node.kind == Node::file && node.content.size() == 24604, "the library is a whole one");
            continue;
        }
        fuzz_check(before != folder.end(), "no file appeared but the library");
        fuzz_check(before->second == node, "no file changed but the library");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_write_seeds_if_asked({
        fuzz_keys("Alt-X y"),
        fuzz_keys("Ins Enter Enter m f s Enter F2 Alt-X y"),
        fuzz_keys("Ins Enter Down Down Del y Esc Esc Alt-X y"),
        fuzz_keys("Tab Ins Ctrl-Y \"FONTS\\\\*.ENG\" Enter Enter Enter F2 Esc y"),
        fuzz_keys("Ins Ctrl-Y \"OUT\\\\*.*\" Enter Del y Enter Esc Esc Ins Ctrl-Y \"..\\\\*.*\" Enter Del y Esc Esc Alt-X y"),
        fuzz_keys("Down Enter F10 Shift-Ctrl-A g k s Shift-Ctrl-A Enter Down F10 Shift-Alt-A Enter Del y F2 Alt-X y"),
        fuzz_keys("Ctrl-K F10 g k s Enter Tab End Ins Enter Enter Enter Home Del y F2 Alt-X y"),
        fuzz_keys("Ins Ctrl-Y \"LINK.KOR\" Enter Del y Esc Esc Alt-X y"),
    });
    fuzz_work_directory(argc, argv);
    make_tree();
    if (chdir("C") != 0) std::abort();
    folder = snapshot(".");
    outside = snapshot("../OUTSIDE");
    // The banners go to standard output, which libFuzzer does not need.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    reset_machine();
    fuzz_feed_keys(&in, 1000);
    bool ended = true;
    try {
        fuzz_check(vekfont_main() == 10, "the manager starts and the user leaves");
    } catch (const FuzzKeysEnded&) {
        ended = false;
    }
    if (ended) fuzz_check(dos_open_handle_count() == 0, "no file left open");
    reset_machine();
    check_tree();
    put_back(".", folder);
    return 0;
}
