// fontgen's commands for the user's own fonts, run as a user runs them: import, export, sheet,
// compare and library, in a temporary directory, against Debian's fonts, the fonts the build
// ships and tools we did not write (pcf2bdf, bdf2psf).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "app/font_library.h"
#include "driver/png_image.h"
#include "support/machine.h"
#include "support/run_program.h"

namespace {

// Drives the fontgen program as a separate process and judges it by its exit status, its printed
// text and the bytes of the files it writes. A test makes its own TempDir, runs one command to
// produce a file, then feeds that file to another command or reads it back with bytes_of, read_hex
// or read_png_pixels. Exit status is asserted before the products are looked at, because a missing
// file reads as empty. Tests share no state beyond the constant paths here, so they can run in any
// order; they do need the installed fonts those paths name.
const std::string HOME = VEK_HOME_DIR;
const std::string UNIFONT = "/usr/share/unifont/unifont.hex";
const std::string GULIM_PCF = "/usr/share/fonts/X11/75dpi/gulim16.pcf.gz";
const std::string CONSOLE = "/usr/share/consolefonts/";
const std::string NANUM = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
const std::string UNDOTUM = "/usr/share/fonts/truetype/unfonts-core/UnDotum.ttf";

// Relative names in the arguments are resolved inside the temporary directory: a run given "-o
// C.KOR" leaves its file where dir.file("C.KOR") finds it. The environment list is empty here, so
// a test that has to set a variable calls run_program itself.
ProgramResult fontgen(const std::vector<std::string>& args, const TempDir& dir) {
    RunOptions o;
    // Importing an outline font is slow, hence a limit of minutes rather than seconds.
    o.timeout_seconds = 280;
    return run_program("fontgen", args, dir.path(), {}, o);
}

// A file that cannot be opened gives an empty vector, not an error. Two missing files would
// therefore compare equal, so check an exit status or a size as well.
std::vector<uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The shell's own "command -v" exits with 0 only when it finds the name. The name goes into the
// command line unquoted, so pass plain literals.
bool has_tool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null").c_str()) == 0; }

// code point -> hex digits of a .hex file.
std::map<uint32_t, std::string> read_hex(const std::string& path) {
    // The digits stay text, so a comparison of two glyphs is sensitive to letter case and to
    // length: 32 digits make a narrow glyph of 16 rows, 64 a wide one. When a code point occurs
    // twice the later line wins.
    std::map<uint32_t, std::string> glyphs;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        size_t colon = line.find(':');
        // Lines without a colon, blank ones among them, are passed over; text before a colon that
        // does not start as a hex number would make stoul throw.
        if (colon == std::string::npos) continue;
        glyphs[uint32_t(std::stoul(line.substr(0, colon), nullptr, 16))] = line.substr(colon + 1);
    }
    return glyphs;
}

// "mean 0.31, worst 28" as printed by import and compare.
std::string mean_and_worst(const std::string& out) {
    // The figures come back as one piece of text and are compared as such. No match gives an empty
    // string, so a caller comparing two outputs must also check that one is not empty.
    std::smatch m;
    return std::regex_search(out, m, std::regex("mean [0-9.]+, worst [0-9]+")) ? m.str() : "";
}

// Names the --form that gives a DOS font of this length back, since one extension covers several
// layouts: a .KOR file may have 12,800 bytes or 29,184. At 16 bytes a character, 4,096 bytes are
// 256 characters and 2,048 are 128. A null pointer means that no --form is to be passed.
const char* form_of_length(size_t bytes) {
    switch (bytes) {
    case 12800: return "10set";
    case 11520: return "8set";
    case 15584: return "8set-long";
    case 29184: return "composed";
    case 4096: return "256";
    case 2048: return "128";
    default: return nullptr;
    }
}

// Sends each shipped font through export and import in three formats and wants the identical file
// back. The export runs without --no-pieces, so the font's raw pieces travel along and the import
// need not work them out from finished syllables.
TEST(FontgenExport, EveryShippedFontComesBackByteForByteFromEachFormat) {
    TempDir dir;
    int fonts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(HOME)) {
        // The extension starts after the first dot. For a name without a dot, find gives npos,
        // npos + 1 wraps to 0 and ext becomes the whole name, which the filter below then drops.
        std::string name = entry.path().filename().string(), ext = name.substr(name.find('.') + 1);
        if (ext != "KOR" && ext != "ENG" && ext != "LIN" && ext != "GRF") continue;
        ++fonts;
        std::vector<uint8_t> shipped = bytes_of(entry.path().string());
        for (const char* format : {"bdf", "hex", "psf"}) {
            SCOPED_TRACE(name + " as ." + format);
            // The format goes in front of the returning file's name, as in "bdf-VEK.KOR". That
            // keeps the three results apart and leaves the extension alone, from which import
            // learns the kind of font to make.
            std::string exported = dir.file(name + "." + format), back = dir.file(std::string(format) + "-" + name);
            ProgramResult e = fontgen({"export", entry.path().string(), "-o", exported}, dir);
            ASSERT_EQ(e.status, 0) << e.err;
            std::vector<std::string> args = {"import", exported, "-o", back};
            // Lengths that form_of_length does not know go without --form, leaving the output's
            // extension to decide.
            if (const char* form = form_of_length(shipped.size())) args.insert(args.end(), {"--form", form});
            ProgramResult i = fontgen(args, dir);
            ASSERT_EQ(i.status, 0) << i.err;
            // Equal bytes alone could also come from a lucky decomposition; this message shows
            // that the pieces were copied.
            EXPECT_NE(i.out.find("taken as they are"), std::string::npos) << i.out;
            EXPECT_TRUE(bytes_of(back) == shipped);
        }
    }
    // Guards against a wrong or empty directory, where the loop would check nothing and still
    // pass.
    EXPECT_GE(fonts, 12);
}

// The exported syllables are the driver's drawings: against Unifont's own glyphs exactly the
// 10,944 of VEK.KOR that its figures call identical; the symbols are Unifont's glyphs of the
// characters glibc's JOHAB converter names for their codes.
TEST(FontgenExport, DrawsWhatTheDriverDrawsUnderTheCharactersIconvNames) {
    TempDir dir;
    ASSERT_EQ(fontgen({"export", HOME + "/VEK.KOR", "-o", dir.file("kor.hex"), "--no-pieces"}, dir).status, 0);
    // Neither map is const because operator[] is used for the lookups. A code Unifont lacks yields
    // an empty string, which counts as a glyph that differs.
    std::map<uint32_t, std::string> kor = read_hex(dir.file("kor.hex")), unifont = read_hex(UNIFONT);
    int syllables = 0, identical = 0, jamo = 0;
    for (const auto& [code, bits] : kor) {
        EXPECT_LT(code, 0xF0000u) << "no raw pieces with --no-pieces";
        // The comma keeps both counts under the one if, and == binds tighter than +=, so identical
        // grows by 0 or 1. The range holds 0xD7A3 - 0xAC00 + 1 = 11,172 codes, the number expected
        // below.
        if (code >= 0xAC00 && code <= 0xD7A3) syllables++, identical += bits == unifont[code];
        // The range 0x3131 to 0x3163 holds 51 codes, so the expected 51 means that none is
        // missing.
        jamo += code >= 0x3131 && code <= 0x3163;
    }
    EXPECT_EQ(syllables, 11172);
    EXPECT_EQ(identical, 10944);
    EXPECT_EQ(jamo, 51);

    ASSERT_EQ(fontgen({"export", HOME + "/VEK.GRF", "-o", dir.file("grf.hex"), "--no-pieces"}, dir).status, 0);
    int symbols = 0, as_unifont = 0;
    for (const auto& [code, bits] : read_hex(dir.file("grf.hex"))) {
        if (code >= 0x2500 && code <= 0x257F) continue;  // widened to 16 pixels in the symbol font
        ++symbols;
        std::string u = unifont[code];
        if (u.size() == 32) {  // a narrow glyph in the middle of its two cells
            std::string centred;
            for (size_t r = 0; r < 16; ++r) {
                // Moves an 8-pixel row four pixels to the right within 16: the high half of the
                // byte ends the left cell and the low half begins the right one. A row of 7E
                // becomes 07 and E0, written "07E0". The masks hold each part to two digits, and
                // the capitals match the text form being compared.
                unsigned b = unsigned(std::stoul(u.substr(2 * r, 2), nullptr, 16));
                char buf[8];
                std::snprintf(buf, sizeof buf, "%02X%02X", (b >> 4) & 0xFF, (b << 4) & 0xFF);
                centred += buf;
            }
            u = centred;
        }
        as_unifont += bits == u;
    }
    // Without this floor an export with hardly any symbols would satisfy the equality below.
    EXPECT_GT(symbols, 850);
    EXPECT_EQ(as_unifont, symbols);
}

// With --no-pieces the import sees finished syllables alone and has to derive the pieces from
// them. VEK.KOR is itself a 10set font, so a set of pieces that redraws all 11,172 exactly is
// known to exist, and anything under 100 % is a fault of the search.
TEST(FontgenImport, TheDecompositionRedrawsAnExportedFontWithoutItsPieces) {
    TempDir dir;
    ASSERT_EQ(fontgen({"export", HOME + "/VEK.KOR", "-o", dir.file("v.bdf"), "--no-pieces"}, dir).status, 0);
    ProgramResult r = fontgen({"import", dir.file("v.bdf"), "-o", dir.file("V.KOR"), "--form", "10set"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("11,172 of 11,172 syllables redrawn identical (100.0 %)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("misread 0"), std::string::npos) << r.out;
}

// Debian's bitmap fonts, read by the import's readers, give the very files the build makes of
// them with readers of its own.
// A DOS font into another form goes through the decomposition as the driver draws it; into
// its own form it is copied as it is.
TEST(FontgenImport, ADosFontIntoAnotherForm) {
    TempDir dir;
    // A change of form cannot copy pieces across, so this run has to report its reading figures;
    // the size of 29,184 bytes is that of the composed form.
    ProgramResult other = fontgen({"import", HOME + "/VEK.KOR", "-o", "C.KOR", "--form", "composed"}, dir);
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(std::filesystem::file_size(dir.file("C.KOR")), 29184u);
    EXPECT_NE(other.out.find("misread 0"), std::string::npos) << other.out;
    // No --form is given here, so the font keeps its own layout and the output must equal the
    // input byte for byte.
    ProgramResult same = fontgen({"import", HOME + "/UNIBOLD.KOR", "-o", "B.KOR"}, dir);
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_TRUE(dir.read("B.KOR") == bytes_of(HOME + "/UNIBOLD.KOR"));
    // The output's extension asks for an English font, which a Korean one cannot supply. The
    // status is 1, a fault of the file, because the command line itself is well formed.
    ProgramResult kind = fontgen({"import", HOME + "/VEK.KOR", "-o", "X.ENG"}, dir);
    EXPECT_EQ(kind.status, 1);
    EXPECT_NE(kind.err.find("has none of the characters of an English font"), std::string::npos) << kind.err;
}

// Demands exact bytes, not similar drawings. GULIM is read gzipped, unpacked and, where pcf2bdf is
// installed, as BDF; the three paths must end in the same file, so a slip in one reader shows up
// by itself.
TEST(FontgenImport, DebiansBitmapFontsGiveTheShippedFonts) {
    TempDir dir;
    std::string plain_pcf = dir.file("gulim16.pcf");
    ASSERT_EQ(std::system(("gzip -dc " + GULIM_PCF + " > " + plain_pcf).c_str()), 0);
    struct Case {
        // An empty form means that --form is left out. The extension of the shipped name also
        // becomes that of the output, and so picks the kind of font made.
        std::string source, form, shipped;
    };
    std::vector<Case> cases = {
        {UNIFONT, "10set", "VEK.KOR"},          {UNIFONT, "composed", "UNIGLYPH.KOR"},
        {GULIM_PCF, "composed", "GULIM.KOR"},   {plain_pcf, "composed", "GULIM.KOR"},
        {CONSOLE + "Lat15-VGA16.psf.gz", "", "VEK.LIN"}, {UNIFONT, "", "VEK.GRF"},
    };
    // A missing converter drops this one case and leaves the rest of the test running.
    if (has_tool("pcf2bdf")) {
        ASSERT_EQ(std::system(("pcf2bdf -o " + dir.file("gulim16.bdf") + " " + plain_pcf).c_str()), 0);
        cases.push_back({dir.file("gulim16.bdf"), "composed", "GULIM.KOR"});
    }
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.shipped);
        // Several cases aim at the same shipped name and none passes --replace, so the counter
        // makes the outputs distinct: 0.KOR, 1.KOR and so on.
        std::string out = dir.file(std::to_string(n++) + "." + c.shipped.substr(c.shipped.find('.') + 1));
        std::vector<std::string> args = {"import", c.source, "-o", out};
        if (!c.form.empty()) args.insert(args.end(), {"--form", c.form});
        ProgramResult r = fontgen(args, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(bytes_of(out) == bytes_of(HOME + "/" + c.shipped));
    }
    // A console font as an English font: its ASCII is the shipped font's (the shipped one
    // takes what the console font lacks from Unifont).
    ProgramResult r = fontgen({"import", CONSOLE + "Lat15-Terminus16.psf.gz", "-o", dir.file("T.ENG"), "--form", "256"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> mine = bytes_of(dir.file("T.ENG")), shipped = bytes_of(HOME + "/TERMINUS.ENG");
    ASSERT_EQ(mine.size(), 4096u);
    // A character takes 16 bytes, so bytes 512 up to but not including 2,032 are codes 32 to 126,
    // the printable ASCII. The rest may differ, since the two fonts fill their gaps differently.
    EXPECT_TRUE(std::equal(mine.begin() + 32 * 16, mine.begin() + 127 * 16, shipped.begin() + 32 * 16));
    EXPECT_NE(r.out.find("U+263A"), std::string::npos) << "the PC pictures it lacks are named\n" << r.out;
}

// PSF 2 as bdf2psf (console-setup's converter) writes it, 16 pixels wide.
TEST(FontgenImport, ReadsPsf2AsConsoleSetupWritesIt) {
    if (!has_tool("bdf2psf")) GTEST_SKIP() << "bdf2psf is not installed";
    TempDir dir;
    ASSERT_EQ(fontgen({"export", HOME + "/GULIM.KOR", "-o", dir.file("g.bdf"), "--no-pieces"}, dir).status, 0);
    {
        // Lists U+AC00 to U+AFFF, 1,024 code points, one to a line. The enclosing block matters:
        // it closes the stream, and so flushes the file, before bdf2psf reads it.
        std::ofstream set(dir.file("hangul.set"));
        for (uint32_t c = 0xAC00; c < 0xAC00 + 1024; ++c) set << "U+" << std::hex << std::uppercase << c << "\n";
    }
    // The 1024 on the command line is the glyph count asked for and has to agree with the number
    // of lines in hangul.set.
    ASSERT_EQ(std::system(("bdf2psf --fb " + dir.file("g.bdf") + " /usr/share/bdf2psf/standard.equivalents " +
                           dir.file("hangul.set") + " 1024 " + dir.file("g.psf") + " >/dev/null 2>&1")
                              .c_str()),
              0);
    // PSF 1 starts with a different byte, so this makes sure that the PSF 2 reader is the one
    // being tested.
    ASSERT_EQ(bytes_of(dir.file("g.psf"))[0], 0x72) << "a PSF 2 file";
    // The BDF holds many more characters than the PSF, yet 1,024 are reported: compare works on
    // the characters that both fonts have.
    ProgramResult c = fontgen({"compare", dir.file("g.bdf"), dir.file("g.psf"), "--page", "1", "-o", dir.file("c.png")}, dir);
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_NE(c.out.find("1,024 characters, 0 drawn otherwise"), std::string::npos) << c.out;
    // A source with part of the syllables is accepted with status 0, and the shortfall is stated
    // in the output.
    ProgramResult i = fontgen({"import", dir.file("g.psf"), "-o", dir.file("G.KOR"), "--form", "composed"}, dir);
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_NE(i.out.find("PSF 2"), std::string::npos) << i.out;
    EXPECT_NE(i.out.find("the source has 1,024 of the 11,172 syllables"), std::string::npos) << i.out;
}

// The free Korean outline fonts, rasterised at 16 pixels: the figures of the shipped fonts,
// and the same figures from compare, which rasterises the font again on its own. (One test
// each: the legibility pass takes its time over an outline font.)
struct OutlineCase {
    // The file is the output's name, the stem of the comparison picture and the label in the test
    // list. The expected size has to fit the form, for example 29,184 bytes for composed.
    std::string source, form, file;
    size_t bytes;
};

// Named by its file in the test list.
void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.file; }

class FontgenOutline : public ::testing::TestWithParam<OutlineCase> {};

// The import prints its figures for the font it has just made; compare then starts from the
// finished file and the source. Agreement shows that the written bytes really draw what the import
// measured.
TEST_P(FontgenOutline, ImportsWithTheFiguresCompareFindsToo) {
    const OutlineCase& c = GetParam();
    TempDir dir;
    ProgramResult r = fontgen({"import", c.source, "-o", dir.file(c.file), "--form", c.form}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::filesystem::file_size(dir.file(c.file)), c.bytes);
    EXPECT_NE(r.out.find("the source has 11,172 of the 11,172 syllables"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("syllables redrawn identical"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("misread "), std::string::npos) << r.out;
    ProgramResult cmp = fontgen({"compare", dir.file(c.file), c.source, "-o", dir.file(c.file + ".png")}, dir);
    ASSERT_EQ(cmp.status, 0) << cmp.err;
    // Needed before the next line, where two outputs without any figures would match as two empty
    // strings.
    EXPECT_FALSE(mean_and_worst(r.out).empty()) << r.out;
    EXPECT_EQ(mean_and_worst(r.out), mean_and_worst(cmp.out)) << r.out << cmp.out;
}

// GoogleTest wants unique names of letters, digits and underscores, so the file name with its dot
// will not do. NANUM occurs twice, so the name is chosen by form; a second case with a form
// already listed would need a name of its own.
INSTANTIATE_TEST_SUITE_P(KoreanFonts, FontgenOutline,
                         ::testing::Values(OutlineCase{NANUM, "composed", "NANUM.KOR", 29184},
                                           OutlineCase{UNDOTUM, "10set", "UNDOTUM.KOR", 12800},
                                           OutlineCase{NANUM, "8set", "NANUM8.KOR", 11520}),
                         [](const auto& c) { return c.param.form == "8set" ? std::string("Nanum8set")
                                                       : c.param.form == "10set" ? std::string("UnDotum10set")
                                                                                    : std::string("NanumComposed"); });

// The search for the source glyphs nearest a drawing counts differing pixels with the
// processor's population-count instructions where it has them; the plain count that serves
// elsewhere must give the same font and the same figures.
TEST(FontgenImport, PlainPixelCountingMakesTheSameFont) {
    TempDir dir;
    // The running time differs from run to run and has to go before the two outputs can be
    // compared as text.
    auto without_time = [](std::string out) { return std::regex_replace(out, std::regex("made in [0-9.]+ s"), ""); };
    RunOptions o;
    o.timeout_seconds = 280;
    ProgramResult fast = fontgen({"import", UNDOTUM, "-o", dir.file("FAST.KOR"), "--form", "composed"}, dir);
    // Calls run_program directly because the helper passes no environment; the options repeat the
    // helper's time limit.
    ProgramResult plain = run_program("fontgen", {"import", UNDOTUM, "-o", dir.file("FAST2.KOR"), "--form", "composed"},
                                      dir.path(), {"VEK_PLAIN_POPCOUNT=1"}, o);
    ASSERT_EQ(fast.status, 0) << fast.err;
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(bytes_of(dir.file("FAST.KOR")), bytes_of(dir.file("FAST2.KOR")));
    // The outputs mention their own file names, so FAST2 is turned into FAST to leave real
    // differences only.
    EXPECT_EQ(without_time(fast.out), std::regex_replace(without_time(plain.out), std::regex("FAST2"), "FAST"));
}

// Without --form an outline font goes into the composed-glyph form, the one it reads best in;
// the terminal shows the first misread syllables and --all-misread every one of them.
TEST(FontgenImport, AnOutlineFontTakesTheComposedFormAndItsMisreadListIsShortUnlessAsked) {
    // One run leaves the choice of form to fontgen and the other names it; equal bytes prove the
    // choice, and the two printed lists can then be held against the same set of misread
    // syllables.
    TempDir dir;
    ProgramResult chosen = fontgen({"import", UNDOTUM, "-o", dir.file("CHOSEN.KOR")}, dir);
    ProgramResult asked = fontgen({"import", UNDOTUM, "-o", dir.file("ASKED.KOR"), "--form", "composed", "--all-misread"}, dir);
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    ASSERT_EQ(asked.status, 0) << asked.err;
    EXPECT_EQ(bytes_of(dir.file("CHOSEN.KOR")), bytes_of(dir.file("ASKED.KOR")));
    EXPECT_NE(chosen.out.find("the form an outline font reads best in"), std::string::npos) << chosen.out;
    std::smatch figure;
    ASSERT_TRUE(std::regex_search(asked.out, figure, std::regex("misread ([0-9,]+)"))) << asked.out;
    // The commas have to go first, because stoi stops at the first character that is no digit:
    // "1,234" would read as 1.
    const int misread = std::stoi(std::regex_replace(figure[1].str(), std::regex(","), ""));
    // The short list stops at 40, so with 40 misread syllables or fewer the two outputs could not
    // be told apart.
    ASSERT_GT(misread, 40);
    // Counts the entries of the one line that begins the list, by the '>' each entry contains. No
    // such line gives 0. If the line has no newline at its end, the length passed to substr is too
    // large and is cut off at the end of the text.
    auto listed = [](const std::string& out) {
        size_t at = out.find("  misread: ");
        std::string list = at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
        return std::count(list.begin(), list.end(), '>');
    };
    EXPECT_EQ(listed(asked.out), misread);
    EXPECT_EQ(listed(chosen.out), 40);
    EXPECT_NE(chosen.out.find(" more (--all-misread lists them all)"), std::string::npos) << chosen.out;
}

TEST(FontgenImport, OutlineFontOptionsForEnglishAndSymbols) {
    TempDir dir;
    const std::string batang = "/usr/share/fonts/truetype/unfonts-core/UnBatang.ttf";
    ProgramResult plain = fontgen({"import", batang, "-o", dir.file("A.ENG")}, dir);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ProgramResult options = fontgen(
        {"import", batang, "-o", dir.file("B.ENG"), "--size", "14", "--baseline", "12", "--threshold", "mono"}, dir);
    ASSERT_EQ(options.status, 0) << options.err;
    EXPECT_NE(options.out.find("14 px"), std::string::npos) << options.out;
    EXPECT_NE(options.out.find("baseline 12 rows"), std::string::npos) << options.out;
    // The font's own copyright and licence lines are shown.
    EXPECT_NE(plain.out.find("copyright: Copyright 1998-2008 by Koaunghi Un"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("licence: "), std::string::npos) << plain.out;
    std::vector<uint8_t> a = bytes_of(dir.file("A.ENG")), b = bytes_of(dir.file("B.ENG"));
    ASSERT_EQ(a.size(), 4096u);
    // The glyph of 'A' starts at byte 65 * 16 = 1,040. Sixteen zero bytes there would be a blank
    // drawing in a file that still has the right length.
    EXPECT_NE(std::vector<uint8_t>(a.begin() + 'A' * 16, a.begin() + 'A' * 16 + 16), std::vector<uint8_t>(16, 0));
    // Shows that the options reach the pixels and not just the printed summary.
    EXPECT_NE(a, b);
    ProgramResult grf = fontgen({"import", NANUM, "-o", dir.file("VEK.GRF")}, dir);
    ASSERT_EQ(grf.status, 0) << grf.err;
    EXPECT_EQ(std::filesystem::file_size(dir.file("VEK.GRF")), 37664u);
    // A size outside the accepted range is a fault of the command line, hence 2 and not 1.
    EXPECT_EQ(fontgen({"import", batang, "-o", dir.file("C.ENG"), "--size", "99"}, dir).status, 2);
}

// Goes through broken sources and impossible requests, checking status, message and the absence of
// an output, and then through the rules for replacing files. The cases share the names X.KOR and
// X.ENG, so a file left behind by one would be seen in those that follow.
TEST(FontgenImport, ClearErrorsAndNothingWritten) {
    TempDir dir;
    dir.write("garbage.bin", std::vector<uint8_t>(100, 'x'));
    std::vector<uint8_t> gz = bytes_of(GULIM_PCF);
    // The first 200 bytes keep the gzip header, so the file is recognised as gzip and the failure
    // comes while unpacking.
    dir.write("cut.pcf.gz", std::vector<uint8_t>(gz.begin(), gz.begin() + 200));
    // The box promises 16 rows, but the text ends after one.
    std::string bdf = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 16 0 -2\nSTARTCHAR A\nENCODING 65\nBBX 8 16 0 -2\nBITMAP\n00\n";
    dir.write("cut.bdf", std::vector<uint8_t>(bdf.begin(), bdf.end()));
    // A glyph whose box changes after its rows: its pixels would not fill the new box.
    std::string rebox = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 16 0 -2\nSTARTCHAR A\nENCODING 65\nBBX 1 1 0 0\nBITMAP\n80\n"
                        "BBX 8 16 0 -2\nENDCHAR\nENDFONT\n";
    dir.write("rebox.bdf", std::vector<uint8_t>(rebox.begin(), rebox.end()));
    std::filesystem::create_directory(dir.file("adir"));
    struct Case {
        // These arguments follow the word "import", which the loop puts in front. One command may
        // appear twice to check two parts of its message.
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "-o", "X.KOR"}, 1, "has no Hangul syllables"},
        {{"/usr/share/fonts/X11/misc/10x20-ISO8859-1.pcf.gz", "-o", "X.ENG"}, 1, "are 20 pixels high"},
        {{"/usr/share/fonts/X11/misc/10x20-ISO8859-1.pcf.gz", "-o", "X.ENG"}, 1, "--scale"},
        {{"missing.bdf", "-o", "X.KOR"}, 1, "cannot read missing.bdf: No such file"},
        {{"adir", "-o", "X.KOR"}, 1, "it is a directory"},
        {{"garbage.bin", "-o", "X.KOR"}, 1, "not a font fontgen reads"},
        {{"cut.pcf.gz", "-o", "X.KOR"}, 1, "gzip data"},
        {{"cut.bdf", "-o", "X.ENG"}, 1, "cut short"},
        {{"rebox.bdf", "-o", "X.ENG"}, 1, "has a BBX after its BITMAP"},
        {{UNIFONT, "-o", "X.TXT"}, 2, "must end in .KOR"},
        {{UNIFONT, "-o", "X.KOR", "--form", "9set"}, 2, "10set"},
        {{GULIM_PCF, "-o", "X.KOR", "--size", "16"}, 1, "--size is for outline fonts"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"import"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProgramResult r = fontgen(args, dir);
        EXPECT_EQ(r.status, c.status) << c.args[0] << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("X.KOR")) || std::filesystem::exists(dir.file("X.ENG")));
    }
    // Scaled to 16 pixels when asked.
    ProgramResult scaled = fontgen({"import", "/usr/share/fonts/X11/misc/10x20-ISO8859-1.pcf.gz", "-o", "S.ENG", "--scale"}, dir);
    EXPECT_EQ(scaled.status, 0) << scaled.err;
    EXPECT_NE(scaled.out.find("scaled from 20 to 16 pixels"), std::string::npos) << scaled.out;
    // A file that is there stays as it is unless --replace asks; the input is never written.
    dir.write("KEEP.KOR", {1, 2, 3});
    ProgramResult kept = fontgen({"import", UNIFONT, "-o", "KEEP.KOR"}, dir);
    EXPECT_EQ(kept.status, 1);
    EXPECT_NE(kept.err.find("is there already"), std::string::npos) << kept.err;
    EXPECT_EQ(dir.read("KEEP.KOR"), (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_EQ(fontgen({"export", HOME + "/VEK.KOR", "-o", "v.bdf"}, dir).status, 0);
    // The link's name ends in .KOR, so it passes the check of the extension, and --replace lifts
    // the refusal of a file that is there. What remains is the check that output and input are one
    // file, which a comparison of names would miss.
    std::filesystem::create_symlink(dir.file("v.bdf"), dir.file("V.KOR"));
    std::vector<uint8_t> before = dir.read("v.bdf");
    ProgramResult self = fontgen({"import", "v.bdf", "-o", "V.KOR", "--replace"}, dir);
    EXPECT_EQ(self.status, 1);
    EXPECT_NE(self.err.find("that is read"), std::string::npos) << self.err;
    EXPECT_EQ(dir.read("v.bdf"), before);
    ProgramResult not_dos = fontgen({"export", "garbage.bin", "-o", "g.bdf"}, dir);
    EXPECT_EQ(not_dos.status, 1);
    EXPECT_NE(not_dos.err.find("the length of no DOS font"), std::string::npos) << not_dos.err;
}

TEST(FontgenSheet, PagesKsAndTextInPictures) {
    TempDir dir;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ProgramResult all = fontgen({"sheet", HOME + "/VEK.KOR", "-o", "all.png", "--zoom", "1"}, dir);
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_NE(all.out.find("11,172 characters"), std::string::npos) << all.out;
    ASSERT_TRUE(read_png_pixels(dir.file("all.png"), &w, &h, &px));
    // 11,172 / 32 is a little over 349, so 350 lines are needed; at 18 pixels each they take 6,300
    // rows even before the margins.
    EXPECT_GT(h, 350 * 18);  // 11,172 syllables, 32 a line
    ProgramResult ks = fontgen({"sheet", GULIM_PCF, "-o", "ks.png", "--ks"}, dir);
    ASSERT_EQ(ks.status, 0) << ks.err;
    EXPECT_NE(ks.out.find("2,350 characters"), std::string::npos) << ks.out;
    EXPECT_NE(ks.out.find("0 of them without a glyph"), std::string::npos) << ks.out;
    // The glyph of a text is drawn where its line begins, as Unifont draws it.
    ProgramResult text = fontgen({"sheet", UNIFONT, "-o", "t.png", "--text", "가", "--zoom", "1"}, dir);
    ASSERT_EQ(text.status, 0) << text.err;
    ASSERT_TRUE(read_png_pixels(dir.file("t.png"), &w, &h, &px));
    const std::string ga = read_hex(UNIFONT)[0xAC00];
    // The glyph's top left pixel is at (56, 44) in the picture. With --zoom 1 one glyph pixel is
    // one picture pixel, so the loop can compare them directly.
    const int x0 = 8 + 48, y0 = 8 + 36;
    int differing = 0;
    for (int r = 0; r < 16; ++r) {
        // A wide glyph has four digits a row, so row 3 is digits 12 to 15.
        unsigned row = unsigned(std::stoul(ga.substr(size_t(4 * r), 4), nullptr, 16));
        // Bit 15 is the leftmost pixel. A set bit has to meet a picture value of 0, which is ink;
        // a mismatch adds one.
        for (int c = 0; c < 16; ++c)
            differing += ((row >> (15 - c)) & 1) != (px[size_t((y0 + r) * w + x0 + c)] == 0);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(fontgen({"sheet", UNIFONT, "-o", "x.png", "--page", "12"}, dir).status, 2);
    // The options --ks and --page each choose what is drawn, and giving both is refused as a fault
    // of the command line.
    EXPECT_EQ(fontgen({"sheet", UNIFONT, "-o", "x.png", "--ks", "--page", "1"}, dir).status, 2);
    EXPECT_EQ(fontgen({"sheet", UNIFONT, "-o", "all.png"}, dir).status, 1) << "all.png is there";
}

TEST(FontgenCompare, CountsWhatTheMeasureCounts) {
    TempDir dir;
    // The differing counts follow from the identical ones: 11,172 - 10,944 = 228 and 2,350 - 513 =
    // 1,837. A command listed twice is run twice, once for each piece of text looked for.
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // The figures of the shipped fonts against their sources: 10,944 and 513 identical.
    for (const Case& c : {Case{{HOME + "/VEK.KOR", UNIFONT}, "11,172 characters, 228 drawn otherwise"},
                          Case{{HOME + "/VEK.KOR", UNIFONT}, "mean 0.31, worst 28"},
                          Case{{HOME + "/GULIM.KOR", GULIM_PCF, "--ks", "--differences"}, "2,350 characters, 1,837 drawn otherwise"},
                          Case{{HOME + "/GULIM.KOR", GULIM_PCF, "--ks"}, "mean 6.76, worst 83"},
                          Case{{HOME + "/VEK.KOR", HOME + "/VEK.KOR"}, "11,172 characters, 0 drawn otherwise"},
                          Case{{HOME + "/VEK.ENG", HOME + "/FIXED.ENG"}, "221 characters"}}) {
        std::vector<std::string> args = {"compare"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The rounds write the same c.png, so from the second on fontgen would refuse without
        // --replace.
        args.insert(args.end(), {"-o", dir.file("c.png"), "--replace"});
        ProgramResult r = fontgen(args, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        EXPECT_TRUE(read_png_pixels(dir.file("c.png"), &w, &h, &px));
    }
}

// Builds library files from a FontList in memory, whose bytes are written as they lie. GoogleTest
// makes a new fixture for each test, so the list starts zeroed, and a test sets just the fields it
// needs before calling write.
class FontgenLibrary : public ::testing::Test {
protected:
    FontList list{};
    // The field has 13 bytes, room for an 8.3 name of 12 characters and its zero. strncpy fills
    // the rest with zeros, but a name of 13 or more would be left without an end.
    void set_name(uint16_t area, uint16_t slot, const char* name) { std::strncpy(list.names[area][slot], name, 13); }
    void write(const TempDir& dir, const std::string& name, size_t length) {
        // The buffer first has the full size of the list so that the copy fits; resize then cuts
        // it or pads it with zeros, which is how files one byte too short or too long are made.
        std::vector<uint8_t> bytes(sizeof list, 0);
        std::memcpy(bytes.data(), &list, sizeof list);
        bytes.resize(length, 0);
        dir.write(name, bytes);
    }
};

TEST_F(FontgenLibrary, DrawsBothListsAsTheManagerShowsThem) {
    TempDir dir;
    list.count[0] = 2, list.count[1] = 1;
    std::memset(list.pictures, 0xFF, sizeof list.pictures);  // the list column's ground
    // The picture is stored cell by cell, 16 bytes to a cell, so this is pixel row 5 of cell 2. In
    // 0x0F the four left bits are clear, and clear bits are the letters.
    list.pictures[0][0][2 * 16 + 5] = 0x0F;                  // four pixels of letters
    set_name(0, 0, "BATANG.KOR");
    set_name(0, 1, "NANUM.KOR");
    set_name(1, 0, "FIXED.ENG");
    write(dir, "vekfont.lib", sizeof list);
    // One of the three listed fonts now exists, under a lower-case name, so the report must speak
    // of 2 missing files.
    dir.write("batang.kor", {0});  // found whatever its case
    ProgramResult r = fontgen({"library", "vekfont.lib", "-o", "lib.png", "--zoom", "1"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("the Korean list's 2 and the English list's 1 entries"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 of their font files are not beside the library"), std::string::npos) << r.out;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(read_png_pixels(dir.file("lib.png"), &w, &h, &px));
    // Slot 0's picture starts one cell inside the Korean list column.
    const int x = 8 + 3 * 8 + 8 + 2 * 8, y = 8 + 2 * 16 + 5;
    for (int b = 0; b < 8; ++b) EXPECT_EQ(px[size_t(y * w + x + b)], b < 4 ? 0 : 1) << b;
    // The row below was left at 0xFF, so ground here shows that the letters' pixels did not spread
    // downwards.
    EXPECT_EQ(px[size_t((y + 1) * w + x)], 1);
}

TEST_F(FontgenLibrary, NamesWhatIsWrongWithADamagedLibrary) {
    TempDir dir;
    write(dir, "short.lib", 24603);
    write(dir, "long.lib", 24605);
    list.count[1] = 61;
    write(dir, "count.lib", sizeof list);
    // Puts the count back to a valid one, so that the name is the only thing wrong in the next
    // file.
    list.count[1] = 1;
    // Fills all 13 bytes, leaving no place for the ending zero.
    std::memset(list.names[1][0], 'A', 13);
    write(dir, "name.lib", sizeof list);
    struct Case {
        const char* file;
        int status;
        const char* says;
    };
    for (const Case& c : {Case{"short.lib", 1, "24,603 bytes; a library is exactly 24,604 bytes"},
                          Case{"long.lib", 1, "24,605 bytes"}, Case{"count.lib", 1, "English list counts 61 entries"},
                          Case{"name.lib", 0, "English list entry 1: its file name has no ending zero"},
                          Case{"none.lib", 1, "cannot read none.lib"}}) {
        ProgramResult r = fontgen({"library", c.file, "-o", std::string(c.file) + ".png"}, dir);
        EXPECT_EQ(r.status, c.status) << c.file << r.err;
        // One case succeeds with a remark and the others fail, so the text is looked for in both
        // streams together.
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
        // A name without its end is reported but the picture is still drawn; the faults with
        // status 1 must leave no picture.
        EXPECT_EQ(std::filesystem::exists(dir.file(std::string(c.file) + ".png")), c.status == 0) << c.file;
    }
}

}  // namespace
