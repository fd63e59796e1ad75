// The real vekfont in a fresh copy of the ready directory: fonts added through the file-name
// prompt, the file selector and the display-name editor, saved with F2, shown again by a second
// run; and the library file checked by a parser of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "driver/png_image.h"
#include "support/iconv_johab.h"
#include "support/machine.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

void copy_ready_directory(const TempDir& dir) {
    for (const auto& e : fs::directory_iterator(VEK_HOME_DIR))
        if (e.is_regular_file()) fs::copy_file(e.path(), fs::path(dir.path()) / e.path().filename());
}

// The ready directory's fonts with one extension, in the file selector's order.
std::vector<std::string> ready_fonts(const std::string& extension) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(VEK_HOME_DIR)) {
        std::string n = e.path().filename().string();
        for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (e.is_regular_file() && n.size() > extension.size() && n.ends_with(extension)) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

ProgramResult run_vekfont(const TempDir& dir, const std::string& keys) {
    return run_program("vekfont", {}, dir.path(), {"VEK_KEYS=" + keys, "VEK_SCREEN=end.png"});
}

// vekfont.lib as its format describes it.
struct ParsedLibrary {
    uint16_t count[2] = {};
    std::vector<std::string> names[2];
    std::vector<std::vector<uint8_t>> pictures[2];
};

ParsedLibrary parse_library(const std::vector<uint8_t>& f) {
    ParsedLibrary lib;
    if (f.size() != 24604) throw std::runtime_error("not 24,604 bytes");
    for (int a = 0; a < 2; ++a) {
        lib.count[a] = uint16_t(f[size_t(2 * a)] | f[size_t(2 * a + 1)] << 8);
        for (int i = 0; i < 60; ++i) {
            size_t p = 4 + 11520 * size_t(a) + 192 * size_t(i);
            lib.pictures[a].emplace_back(f.begin() + long(p), f.begin() + long(p + 192));
            size_t n = 23044 + 780 * size_t(a) + 13 * size_t(i);
            lib.names[a].emplace_back(reinterpret_cast<const char*>(&f[n]), strnlen(reinterpret_cast<const char*>(&f[n]), 13));
        }
    }
    return lib;
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

Image read_image(const std::string& path) {
    Image im;
    if (!read_png_pixels(path, &im.width, &im.height, &im.pixels)) throw std::runtime_error("unreadable " + path);
    return im;
}

// Pixels of the cells (x1, y1) to (x2, y2).
std::vector<uint8_t> cells_of(const Image& im, int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> out;
    for (int y = y1 * 16; y < (y2 + 1) * 16; ++y)
        for (int x = x1 * 8; x < (x2 + 1) * 8; ++x) out.push_back(im.pixels[size_t(y * im.width + x)]);
    return out;
}

// The cells in which two screenshots differ, as "col,row" words, for failure messages.
std::string differing_cells(const Image& a, const Image& b, int x1, int y1, int x2, int y2) {
    std::string out;
    for (int r = y1; r <= y2; ++r)
        for (int c = x1; c <= x2; ++c)
            if (cells_of(a, c, r, c, r) != cells_of(b, c, r, c, r)) out += std::to_string(c) + "," + std::to_string(r) + " ";
    return out;
}

bool all_zero(const std::vector<uint8_t>& v) {
    for (uint8_t b : v)
        if (b) return false;
    return true;
}

// Two-set keys: 한글 and 아름다운. The Korean list preselects the file after the last one seen,
// so the second Enter in the selector takes the next file each time.
const std::string ADD_FOUR_FONTS =
    "Ctrl-K "
    "Ins Enter Enter g k s r m f Enter Down "
    "Ins Enter Enter d k f m a e k d n s Enter "
    "Tab Ins Enter Enter Enter Down "
    "Ins Enter Enter \"2\" Enter "
    "F2 Tab Home snap:first.png Alt-X y";

TEST(AppLists, AddFourFontsSaveAndShowThemAgain) {
    TempDir dir;
    copy_ready_directory(dir);
    ProgramResult first = run_vekfont(dir, ADD_FOUR_FONTS);
    ASSERT_EQ(first.status, 10) << first.err;

    ParsedLibrary lib = parse_library(dir.read("VEKFONT.LIB"));
    EXPECT_EQ(lib.count[0], 2);
    EXPECT_EQ(lib.count[1], 2);
    // The selector starts on the first file, then on the file after the last one chosen.
    std::vector<std::string> korean = ready_fonts(".KOR"), english = ready_fonts(".ENG");
    ASSERT_GE(korean.size(), 2u);
    ASSERT_GE(english.size(), 2u);
    EXPECT_EQ(lib.names[0][0], korean[0]);
    EXPECT_EQ(lib.names[0][1], korean[1]);
    EXPECT_EQ(lib.names[1][0], english[0]);
    EXPECT_EQ(lib.names[1][1], english[1]);
    for (int a = 0; a < 2; ++a) {
        for (int i = 0; i < 2; ++i) EXPECT_FALSE(all_zero(lib.pictures[a][size_t(i)])) << a << " " << i;
        for (int i = 2; i < 60; ++i) {
            EXPECT_EQ(lib.names[a][size_t(i)], "") << i;
            EXPECT_TRUE(all_zero(lib.pictures[a][size_t(i)])) << i;
        }
    }
    // Different names in different fonts make different pictures.
    EXPECT_NE(lib.pictures[0][0], lib.pictures[0][1]);
    EXPECT_NE(lib.pictures[1][0], lib.pictures[1][1]);

    ProgramResult second = run_vekfont(dir, "snap:second.png Alt-X y");
    ASSERT_EQ(second.status, 10) << second.err;
    Image a = read_image(dir.file("first.png")), b = read_image(dir.file("second.png"));
    ASSERT_EQ(a.width, b.width);
    // Both list columns with their frames, the Korean selection on its first row. (The counts
    // on the top edges are drawn in whatever English font is loaded at the time.)
    EXPECT_EQ(differing_cells(a, b, 30, 2, 62, 23), "");
    EXPECT_FALSE(all_zero(cells_of(b, 32, 3, 43, 3)));
    // The library was read as saved, byte for byte, and not rewritten by the second run.
    EXPECT_EQ(parse_library(dir.read("VEKFONT.LIB")).pictures[1][1], lib.pictures[1][1]);
}

TEST(AppLists, LeavingWithoutSavingWritesNothing) {
    TempDir dir;
    copy_ready_directory(dir);
    ProgramResult r = run_vekfont(dir, "Ins Enter Enter Enter Esc n Alt-X Esc Esc y");
    EXPECT_EQ(r.status, 10) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("VEKFONT.LIB")));
}

// A library whose counts do not fit the lists shows as empty, like having none at all.
TEST(AppLists, DamagedLibraryShowsEmptyLists) {
    TempDir dir;
    copy_ready_directory(dir);
    std::vector<uint8_t> lib(24604, 0x41);
    lib[0] = 61, lib[1] = 0, lib[2] = 2, lib[3] = 0;
    dir.write("VEKFONT.LIB", lib);
    ASSERT_EQ(run_vekfont(dir, "snap:damaged.png Alt-X y").status, 10);
    fs::remove(dir.file("VEKFONT.LIB"));
    ASSERT_EQ(run_vekfont(dir, "snap:none.png Alt-X y").status, 10);
    EXPECT_EQ(read_image(dir.file("damaged.png")).pixels, read_image(dir.file("none.png")).pixels);
}

// F2 onto a read-only library reports the error and leaves the file as it was.
TEST(AppLists, SaveOntoAReadOnlyLibraryKeepsIt) {
    TempDir dir;
    copy_ready_directory(dir);
    ASSERT_EQ(run_vekfont(dir, "Tab Ins Enter Enter Enter F2 Alt-X y").status, 10);
    std::vector<uint8_t> saved = dir.read("VEKFONT.LIB");
    ASSERT_EQ(parse_library(saved).count[1], 1);
    ASSERT_EQ(chmod(dir.file("VEKFONT.LIB").c_str(), 0444), 0);
    ProgramResult r = run_vekfont(dir, "Del Tab Del y F2 snap:error.png Enter snap:end.png Alt-X y");
    EXPECT_EQ(r.status, 10) << r.err;
    EXPECT_EQ(dir.read("VEKFONT.LIB"), saved);
    EXPECT_FALSE(fs::exists(dir.file("VEKFONT.$$$")));
    // The error box covers the middle of the screen while it waits.
    Image err = read_image(dir.file("error.png")), end = read_image(dir.file("end.png"));
    EXPECT_NE(cells_of(err, 19, 11, 60, 13), cells_of(end, 19, 11, 60, 13));
}

}  // namespace
