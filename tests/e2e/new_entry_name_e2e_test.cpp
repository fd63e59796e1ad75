// The real vekfont adds a Korean and an English font through Ctrl-N, the file selector and the
// display-name editor, with names typed in Hangul and in English; the new entries' names must be
// drawn in their own fonts in the list, right after Enter and again after F2 and a restart.
// The oracle for "in its own font" is the program's own sample rows: while the added fonts are
// loaded they show 아름다운 한글 and abcdefghijklm in them, and the names use only those
// characters. (A blank picture is all white, so a check for "not all zero" would miss it.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "driver/framebuffer.h"
#include "driver/png_image.h"
#include "driver/terminal/cell_reader.h"
#include "support/machine.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr int KOREAN_LEFT = 32, ENGLISH_LEFT = 49, FIRST_ENTRY_ROW = 2, NAME_CELLS = 12;
constexpr int SAMPLE_COL = 11, HANGUL_SAMPLE_ROW = 22, ENGLISH_SAMPLE_ROW = 23;

struct Screen {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

Screen read_screen(const std::string& path) {
    Screen s;
    if (!read_png_pixels(path, &s.width, &s.height, &s.pixels)) throw std::runtime_error("unreadable " + path);
    return s;
}

// Cells col ... col + count - 1 of a text row, 0/1 pixels row by row; inverted when asked, so
// that a name in the list (drawn dark on light) compares with the sample rows (light on dark).
std::vector<uint8_t> cells(const Screen& s, int col, int row, int count, bool inverted = false) {
    std::vector<uint8_t> out;
    for (int y = row * 16; y < row * 16 + 16; ++y)
        for (int x = col * 8; x < (col + count) * 8; ++x)
            out.push_back(uint8_t(s.pixels[size_t(y * s.width + x)] ^ (inverted ? 1 : 0)));
    return out;
}

// The list row as text, read with the glyphs of the named font files only: a quick reading
// takes exact glyphs and never the closest one, so a cell it cannot name reads as "?".
std::string read_name(const Screen& s, int col, int row, const std::vector<std::string>& korean_files,
                      const std::vector<std::string>& english_files) {
    Framebuffer fb(uint16_t(s.width / 8), uint16_t(s.height / 16));
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.pixels[size_t(y * s.width + x)]) fb.pixel_row(y)[x / 8] |= uint8_t(0x80 >> (x % 8));
    CellReader reader;
    reader.set_quick(true);
    auto bytes = [](const std::string& f) {
        std::ifstream in(f, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    for (const auto& f : korean_files) reader.add_korean_font(bytes(f));
    for (const auto& f : english_files) reader.add_extra_english_font(bytes(f));
    std::vector<CellText> text = reader.read_row(fb, row);
    std::string out;
    for (int x = col; x < col + NAME_CELLS; ++x) {
        const CellText& t = text[size_t(x)];
        out += t.utf8.empty() ? "?" : t.utf8;
        if (t.wide) ++x;  // its right half
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void copy_ready_directory(const TempDir& dir) {
    for (const auto& e : fs::directory_iterator(VEK_HOME_DIR))
        if (e.is_regular_file()) fs::copy_file(e.path(), fs::path(dir.path()) / e.path().filename());
}

// The sample rows' cells of the characters the names are made of.
struct Samples {
    std::vector<uint8_t> han, geul, a, b, c, d, e, f;
};

Samples samples_of(const Screen& s) {
    // 아름다운 한글: 한 starts 9 cells in (four syllables and a space).
    return Samples{cells(s, SAMPLE_COL + 9, HANGUL_SAMPLE_ROW, 2),  cells(s, SAMPLE_COL + 11, HANGUL_SAMPLE_ROW, 2),
                   cells(s, SAMPLE_COL + 0, ENGLISH_SAMPLE_ROW, 1), cells(s, SAMPLE_COL + 1, ENGLISH_SAMPLE_ROW, 1),
                   cells(s, SAMPLE_COL + 2, ENGLISH_SAMPLE_ROW, 1), cells(s, SAMPLE_COL + 3, ENGLISH_SAMPLE_ROW, 1),
                   cells(s, SAMPLE_COL + 4, ENGLISH_SAMPLE_ROW, 1), cells(s, SAMPLE_COL + 5, ENGLISH_SAMPLE_ROW, 1)};
}

// The Korean entry is named 한글 abc, the English one deaf cab: checks both pictures of a
// screen (neither entry highlighted: the Korean list is current, on its free row) cell by cell
// against the samples.
void expect_names_drawn_in(const Screen& s, const Samples& in, const std::string& when) {
    const int k = KOREAN_LEFT, e = ENGLISH_LEFT, r = FIRST_ENTRY_ROW;
    EXPECT_EQ(cells(s, k, r, 2, true), in.han) << when << ": 한 of the Korean entry";
    EXPECT_EQ(cells(s, k + 2, r, 2, true), in.geul) << when << ": 글 of the Korean entry";
    EXPECT_EQ(cells(s, k + 5, r, 1, true), in.a) << when << ": a of the Korean entry";
    EXPECT_EQ(cells(s, k + 6, r, 1, true), in.b) << when;
    EXPECT_EQ(cells(s, k + 7, r, 1, true), in.c) << when;
    const std::vector<uint8_t>* english[8] = {&in.d, &in.e, &in.a, &in.f, nullptr, &in.c, &in.a, &in.b};
    for (int i = 0; i < 8; ++i)
        if (english[i]) {
            EXPECT_EQ(cells(s, e + i, r, 1, true), *english[i]) << when << ": letter " << i << " of deaf cab";
        }
    // The rest of both pictures is blank (white).
    for (int x : {k + 4, k + 8, k + 9, k + 10, k + 11, e + 4, e + 8, e + 9, e + 10, e + 11})
        EXPECT_EQ(cells(s, x, r, 1, true), std::vector<uint8_t>(128, 0)) << when << ": cell " << x;
}

// English first: the Korean insertion turns Hangul input on, and it stays on for later edits.
// Two-set layout (Ctrl-K): g k s r m f types 한글; Shift-Space switches to English input.
const std::string ADD_BOTH =
    "Ctrl-K "
    "Tab Ctrl-N Ctrl-Y \"TERMINUS.ENG\" Enter Ctrl-Y \"deaf cab\" Enter "
    "Tab Ctrl-N Ctrl-Y \"GULIM.KOR\" Enter g k s r m f Shift-Space \" abc\" Enter "
    "snap:new-selected.png End snap:new.png F2 Enter Alt-X y";

TEST(NewEntryName, DrawnInItsOwnFontBeforeAndAfterARestart) {
    TempDir dir;
    copy_ready_directory(dir);
    ProgramResult first = run_program("vekfont", {}, dir.path(), {"VEK_KEYS=" + ADD_BOTH});
    ASSERT_EQ(first.status, 10) << first.err;
    ProgramResult second = run_program("vekfont", {}, dir.path(), {"VEK_KEYS=End snap:restarted.png Alt-X y"});
    ASSERT_EQ(second.status, 10) << second.err;

    Screen fresh = read_screen(dir.file("new.png")), restarted = read_screen(dir.file("restarted.png"));
    // Right after adding, the sample rows show the added fonts; after the restart, the start-up
    // fonts, which draw these characters otherwise (else the check below would prove nothing).
    Samples added = samples_of(fresh), start_up = samples_of(restarted);
    ASSERT_NE(added.han, start_up.han);
    ASSERT_NE(added.d, start_up.d);

    expect_names_drawn_in(fresh, added, "just added");
    expect_names_drawn_in(restarted, added, "after the restart");

    // Read as text with the entries' own font files, and nothing guessed.
    std::string gulim = dir.file("GULIM.KOR"), terminus = dir.file("TERMINUS.ENG");
    for (const char* picture : {"new.png", "restarted.png"}) {
        Screen s = read_screen(dir.file(picture));
        EXPECT_EQ(read_name(s, KOREAN_LEFT, FIRST_ENTRY_ROW, {gulim}, {terminus}), "한글 abc") << picture;
        EXPECT_EQ(read_name(s, ENGLISH_LEFT, FIRST_ENTRY_ROW, {gulim}, {terminus}), "deaf cab") << picture;
    }
    // Highlighted just after Enter: the same name, inverted.
    Screen selected = read_screen(dir.file("new-selected.png"));
    EXPECT_EQ(cells(selected, KOREAN_LEFT, FIRST_ENTRY_ROW, 2), added.han);
    EXPECT_EQ(read_name(selected, KOREAN_LEFT, FIRST_ENTRY_ROW, {gulim}, {terminus}), "한글 abc");
}

}  // namespace
