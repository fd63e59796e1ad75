// fontgen library: both lists of a vekfont.lib drawn as the manager shows them (each entry's
// name picture, white ground and dark letters, in its list column), each entry with its file
// name, so that a library can be seen without starting the manager. A library the manager
// would not read as it is gets a message saying why, and no picture.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <fstream>
#include <sys/stat.h>

#include "app/font_library.h"
#include "commands/command_line.h"
#include "commands/commands.h"
#include "commands/output_file.h"
#include "io/raster_font.h"
#include "picture/picture.h"
#include "platform/host_write.h"

namespace {

// All places in the picture are counted in these text cells of 8 by 16 pixels, with a margin
// around the whole; zoom is handed to Picture separately.
constexpr int CELL_W = 8, CELL_H = 16, MARGIN = 8;
constexpr int COLUMN_CELLS = 3 + 14 + 1 + 13;  // slot number, list column, gap, file name

// Indexed by the area number, as are the counts, names and pictures of a FontList, so the order
// here must follow the order of the lists in the file.
const char* const LIST_NAMES[FONT_AREAS] = {"Korean list", "English list"};

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(uint8_t(c)));
    return s;
}

// Checks the size and then both counts before giving the list out. The bytes are read straight
// over a FontList, so its layout in memory has to be the layout of the file. A count above
// FONT_SLOTS must not get through, since the drawing loop uses the counts as its bounds into the
// pictures and names.
FontList read_library(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) throw FontError("cannot read " + path + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw FontError("cannot read " + path + ": it is a directory, not a library file");
    if (st.st_size != FONT_LIBRARY_SIZE)
        throw FontError(path + ": " + with_commas(st.st_size) + " bytes; a library is exactly " +
                        with_commas(FONT_LIBRARY_SIZE) +
                        " bytes (two counts, then 60 pictures and 60 file names for each list), so the "
                        "manager ignores this file and starts with both lists empty");
    FontList list;
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(&list), sizeof list);
    if (!in || in.gcount() != std::streamsize(sizeof list))
        throw FontError("cannot read " + path + ": " + (errno ? std::strerror(errno) : "read error"));
    for (uint16_t a = 0; a < FONT_AREAS; ++a)
        if (list.count[a] > FONT_SLOTS)
            throw FontError(path + ": the " + LIST_NAMES[a] + " counts " + std::to_string(list.count[a]) +
                            " entries, more than the 60 slots a list has: the file is damaged, and the manager "
                            "starts with both lists empty");
    return list;
}

// The slot's file name as the manager takes it, and what is wrong with it.
std::string entry_name(const FontList& list, uint16_t area, uint16_t slot, std::vector<std::string>& faults) {
    const char* raw = list.names[area][slot];
    // The field may lack its ending zero, so the search is bounded by its size. If none is found n
    // is 13, which is reported, and the name is cut to its first 12 characters.
    size_t n = strnlen(raw, FONT_NAME_SIZE);
    std::string where = std::string(LIST_NAMES[area]) + " entry " + std::to_string(slot + 1);
    if (n == FONT_NAME_SIZE) faults.push_back(where + ": its file name has no ending zero within 13 bytes");
    std::string name(raw, std::min<size_t>(n, FONT_NAME_SIZE - 1));
    if (name.empty()) faults.push_back(where + ": it has no file name");
    for (char c : name)
        if (uint8_t(c) < 0x21 || uint8_t(c) > 0x7E) {
            // One fault for an entry's bytes is enough, so the loop ends at the first one. The
            // faults are only collected: the name is returned all the same and the entry is still
            // drawn.
            faults.push_back(where + ": its file name holds a byte that no DOS file name has");
            break;
        }
    return name;
}

// Reads and checks the whole library before drawing, so a damaged one leaves no picture. Each
// entry then gets its number, its name picture and its file name, while faults and absent font
// files are gathered for the report. Neither changes the status, which is 0 once the picture is
// written.
int run(const CommandLine& line) {
    if (line.words.size() != 1) throw UsageError("library takes one library file (vekfont.lib)");
    std::optional<std::string> out = picture_output(line, "library");
    const bool replace = line.flags.count("--replace") > 0;
    const int zoom = line.number("--zoom", 1, 8).value_or(2);
    const std::string& path = line.words[0];
    check_not_input(*out, {path});
    check_output(*out, replace);
    const FontList list = read_library(path);

    // At least one row, so that two empty lists still show their columns.
    const int rows = std::max<int>(std::max(list.count[0], list.count[1]), 1);
    // Two columns of 31 cells with two cells for the gap make 64 cells, 512 pixels, and the
    // margins bring it to 528. The three extra rows in the height hold the path, the headings and
    // one spare: a single entry gives 16 + 4 * 16 = 80 pixels.
    const int width = 2 * MARGIN + (2 * COLUMN_CELLS + 2) * CELL_W;
    const int height = 2 * MARGIN + (rows + 3) * CELL_H;
    Picture pic(width, height, zoom);
    pic.fill(0, 0, width, height, Colour::ink);
    pic.text(MARGIN, MARGIN, path, Colour::white);
    std::vector<std::string> faults;
    int missing_files = 0;
    // DOS names are found whatever their case.
    std::set<std::string> host_names;
    // With an error code a directory that cannot be opened yields no entries instead of an
    // exception; the names are then all shown as missing.
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(host_directory_of(path), error))
        host_names.insert(upper(e.path().filename().string()));
    for (uint16_t a = 0; a < FONT_AREAS; ++a) {
        const int x0 = MARGIN + a * (COLUMN_CELLS + 2) * CELL_W, top = MARGIN + 2 * CELL_H;
        pic.text(x0, MARGIN + CELL_H, std::string(LIST_NAMES[a]) + ": " + std::to_string(list.count[a]) + " of 60",
                 Colour::white);
        const int column = x0 + 3 * CELL_W;
        // The white ground covers all rows of the longer list, so both columns end at the same
        // height.
        pic.fill(column, top, 14 * CELL_W, rows * CELL_H, Colour::white);
        for (uint16_t slot = 0; slot < list.count[a]; ++slot) {
            const int y = top + slot * CELL_H;
            char number[8];
            std::snprintf(number, sizeof number, "%2d", slot + 1);
            pic.text(x0, y, number, Colour::white);
            // The picture's lit pixels are the ground of the list column, its unlit ones the
            // letters.
            for (int cell = 0; cell < 12; ++cell)
                for (int r = 0; r < CELL_H; ++r) {
                    // The picture is stored cell by cell, 16 bytes from top to bottom for each of
                    // its 12 cells: row 5 of cell 2 is byte 37. The highest bit is the leftmost
                    // pixel. The 1 added to the cell leaves a blank cell at the left of the
                    // 14-cell column, and 12 cells leave another at its right.
                    uint8_t bits = list.pictures[a][slot][cell * 16 + r];
                    for (int b = 0; b < 8; ++b)
                        if (!(bits & (0x80 >> b))) pic.fill(column + (1 + cell) * CELL_W + b, y + r, 1, 1, Colour::ink);
                }
            std::string name = entry_name(list, a, slot, faults);
            // An entry without a name counts as missing too, whatever files lie beside the
            // library.
            bool there = !name.empty() && host_names.count(upper(name));
            missing_files += !there;
            std::string shown;
            // Bytes outside printable ASCII become question marks here only; the lookup above used
            // the name as it is stored.
            for (char c : name) shown += uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F ? c : '?';
            pic.text(column + 15 * CELL_W, y, shown, there ? Colour::white : Colour::missing);
        }
    }
    pic.write_png(*out, replace);
    std::printf("%s: the Korean list's %d and the English list's %d entries of %s", out->c_str(), list.count[0],
                list.count[1], path.c_str());
    if (missing_files)
        std::printf("; %d of their font files are not beside the library (their names are grey)", missing_files);
    std::printf("\n");
    for (const std::string& f : faults) std::printf("  %s\n", f.c_str());
    return 0;
}

}  // namespace

int library_command(int argc, char** argv) { return run(CommandLine(argc, argv, {"-o", "--zoom"}, {"--replace"})); }
