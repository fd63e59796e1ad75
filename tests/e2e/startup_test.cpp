// The real vekfont started in a temporary directory: the start-up order, its failure texts and
// exit statuses, and the headless key script that ends every run.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "driverformat/image_format.h"
#include "support/machine.h"
#include "support/run_program.h"

namespace {

const std::string BANNER = "VEK Doza Rivuruder Version 1.2\n\n";
const std::string DRIVER_FAILURE =
    "\nError in Loading 'VEKVIDEO.DRV'.\nPlease, run 'DIVOVEVO' for Making Video Driver.\n";

void write_zeros(const TempDir& dir, const std::string& name, size_t n) {
    dir.write(name, std::vector<uint8_t>(n, 0));
}

void make_driver(const TempDir& dir) {
    ProgramResult r = run_program("divovevo", {"--backend", "headless"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
}

// Every start-up file, with zero glyphs of the right lengths.
void make_all_files(const TempDir& dir) {
    make_driver(dir);
    write_zeros(dir, "VEK.LIN", 320);
    write_zeros(dir, "VEK.GRF", 37664);
    write_zeros(dir, "VEK.ENG", 4096);
    write_zeros(dir, "VEK.KOR", 12800);
}

}  // namespace

TEST(Startup, WithoutDriverPrintsBannerAndDriverLines) {
    TempDir dir;
    ProgramResult r = run_program("vekfont", {}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, BANNER + DRIVER_FAILURE);
}

TEST(Startup, DriverOfImpossibleLengthIsRefused) {
    for (size_t length : {size_t(97), size_t(65264)}) {
        TempDir dir;
        write_zeros(dir, "vekvideo.drv", length);
        ProgramResult r = run_program("vekfont", {}, dir.path());
        EXPECT_EQ(r.status, 0) << length;
        EXPECT_EQ(r.out, BANNER + DRIVER_FAILURE) << length;
    }
}

// A driver whose header reports a screen of four rows: the list view's row count would wrap
// around and the start-up would never end; it is refused like a damaged file.
TEST(Startup, DriverWithTooFewRowsIsRefused) {
    TempDir dir;
    make_all_files(dir);
    std::fstream f(dir.file("vekvideo.drv"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4);
    f.put(char(3)).put(char(0));
    f.close();
    ProgramResult r = run_program("vekfont", {}, dir.path(), {"VEK_KEYS=Alt-X y"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, BANNER + DRIVER_FAILURE);
}

// The first missing or damaged file stops the start-up with its own line; later files are
// not tried (a later missing file would otherwise change nothing in the output).
TEST(Startup, FirstFailingFontNamesItself) {
    struct Case {
        const char* file;
        size_t bad_length;  // 0: remove the file
        const char* message;
    } cases[] = {
        {"VEK.LIN", 0, "Error In Reading 'VEK.LIN'."},
        {"VEK.LIN", 321, "Error In Reading 'VEK.LIN'."},
        {"VEK.GRF", 0, "Error In Reading 'VEK.GRF'."},
        {"VEK.ENG", 2047, "Error In Reading 'VEK.ENG'."},
        {"VEK.KOR", 12801, "Error In Reading 'VEK.KOR'."},
        {"VEK.KOR", 0, "Error In Reading 'VEK.KOR'."},
    };
    for (const Case& c : cases) {
        TempDir dir;
        make_all_files(dir);
        std::remove(dir.file(c.file).c_str());
        if (c.bad_length) write_zeros(dir, c.file, c.bad_length);
        ProgramResult r = run_program("vekfont", {}, dir.path(), {"VEK_KEYS=Alt-X y"});
        EXPECT_EQ(r.status, 0) << c.file;
        EXPECT_EQ(r.out, BANNER + c.message + "\n") << c.file;
    }
}

TEST(Startup, TooLittleMemoryForTheWindowArea) {
    TempDir dir;
    make_all_files(dir);
    // The driver and the three font buffers fit in 90,000 bytes, the 30,000-byte area does not.
    ProgramResult r = run_program("vekfont", {}, dir.path(), {"VEK_CONV_MEMORY=90000"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, BANNER + "Not Enough Memeory.\n");
    // Too little even for the font buffers: the driver cannot be loaded.
    r = run_program("vekfont", {}, dir.path(), {"VEK_CONV_MEMORY=40000"});
    EXPECT_EQ(r.out, BANNER + DRIVER_FAILURE);
}

// The memory setting is read whole: a malformed value is named on stderr and the machine keeps
// all its memory (a prefix read as a number made "1e5" one byte, and the driver failed).
TEST(Startup, MemorySettingIsReadWholeOrNotAtAll) {
    TempDir dir;
    make_all_files(dir);
    for (const char* small : {"90000", "0x15F90", "0x15f90", "090000"}) {
        ProgramResult r = run_program("vekfont", {}, dir.path(), {std::string("VEK_CONV_MEMORY=") + small});
        EXPECT_EQ(r.out, BANNER + "Not Enough Memeory.\n") << small;
        EXPECT_EQ(r.err, "") << small;
    }
    for (const char* bad : {"1e5", "90000x", "", " 90000", "90000 ", "-1", "+90000", "0x", "0x15G90", "589825",
                            "99999999999999999999999"}) {
        ProgramResult r = run_program("vekfont", {}, dir.path(),
                                      {std::string("VEK_CONV_MEMORY=") + bad, "VEK_KEYS=Alt-X y"});
        EXPECT_EQ(r.status, 10) << bad << ": " << r.out;
        EXPECT_EQ(r.err, std::string("vekfont: VEK_CONV_MEMORY='") + bad +
                             "' is not a number of bytes from 0 to 589,824 (decimal, or hexadecimal after 0x); "
                             "ignored, the program has 589,824 bytes\n")
            << bad;
    }
}

// A drive setting that is no LETTER=DIRECTORY is named, not passed over in silence.
TEST(Startup, MalformedDriveItemsAreNamed) {
    TempDir dir, other;
    make_all_files(dir);
    ProgramResult r = run_program("vekfont", {}, dir.path(),
                                  {"VEK_DRIVES=D:" + other.path() + ";;E=;1=/tmp;F=" + other.path(), "VEK_KEYS=Alt-X y"});
    EXPECT_EQ(r.status, 10) << r.out;
    EXPECT_EQ(r.err, "vekfont: VEK_DRIVES item 'D:" + other.path() +
                         "' is not LETTER=DIRECTORY; ignored\n"
                         "vekfont: VEK_DRIVES item 'E=' is not LETTER=DIRECTORY; ignored\n"
                         "vekfont: VEK_DRIVES item '1=/tmp' is not LETTER=DIRECTORY; ignored\n");
}

TEST(Startup, LeavingPrintsBannerAgainWithStatusTen) {
    TempDir dir;
    make_all_files(dir);
    ProgramResult r = run_program("vekfont", {}, dir.path(), {"VEK_KEYS=Alt-X y"});
    EXPECT_EQ(r.status, 10) << r.err;
    EXPECT_EQ(r.out, BANNER + BANNER);
}

TEST(Startup, KeyScriptThatRunsOutEndsTheRun) {
    TempDir dir;
    make_all_files(dir);
    ProgramResult r = run_program("vekfont", {}, dir.path(), {"VEK_KEYS=Down Up", "VEK_SCREEN=end.png"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("key script ended"), std::string::npos);
    EXPECT_FALSE(dir.read("end.png").empty());
}

TEST(Startup, KeyScriptFromFileWithBadTokenNamesIt) {
    TempDir dir;
    make_all_files(dir);
    std::ofstream(dir.file("keys.txt")) << "# a comment line\nDown\nDown Ctrl-Fx\n";
    ProgramResult r = run_program("vekfont", {}, dir.path(), {"VEK_KEYS=" + dir.file("keys.txt")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("'Ctrl-Fx'"), std::string::npos) << r.err;
}

// A key script is read as a stream: 48 MB of it take no more memory than a two-key script
// (a whole-file read took three times the file), and a bad token at its very end is still
// refused before the first key is pressed (the F2 before it saves nothing).
TEST(Startup, LongKeyScriptIsReadAsAStream) {
    TempDir dir;
    make_all_files(dir);
    const std::string comment = "# " + std::string(998, 'x') + "\n";
    const std::string blanks = std::string(999, ' ') + "\n";
    auto write_script = [&](const std::string& end) {
        std::ofstream out(dir.file("keys.txt"), std::ios::binary);
        for (int i = 0; i < 24 * 1024; ++i) out << comment << blanks << (i % 1024 == 0 ? "Down Up\n" : "");
        out << end;
    };
    write_script("F2 Alt-X y\n");
    ProgramResult small = run_program("vekfont", {}, dir.path(), {"VEK_KEYS=Alt-X y"});
    ASSERT_EQ(small.status, 10) << small.err;
    ProgramResult big = run_program("vekfont", {}, dir.path(), {"VEK_KEYS=" + dir.file("keys.txt")});
    ASSERT_EQ(big.status, 10) << big.err;
    EXPECT_EQ(dir.read("VEKFONT.LIB").size(), 24604u);
    EXPECT_LT(big.max_rss_kb - small.max_rss_kb, 8 * 1024) << big.max_rss_kb << " KB against " << small.max_rss_kb;

    std::remove(dir.file("VEKFONT.LIB").c_str());
    write_script("F2 Alt-X y\nF11\n");
    ProgramResult bad = run_program("vekfont", {}, dir.path(), {"VEK_KEYS=" + dir.file("keys.txt")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("line 49178: unknown key 'F11'"), std::string::npos) << bad.err;
    EXPECT_TRUE(dir.read("VEKFONT.LIB").empty());
    EXPECT_EQ(bad.out, BANNER);
}

TEST(Startup, SnapWritesTheScreenAsPng) {
    TempDir dir;
    make_all_files(dir);
    ProgramResult r = run_program("vekfont", {}, dir.path(), {"VEK_KEYS=snap:shot.png Alt-X y"});
    EXPECT_EQ(r.status, 10) << r.err;
    std::vector<uint8_t> png = dir.read("shot.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(png[2], 'N');
    EXPECT_EQ(png[3], 'G');
}

TEST(Divovevo, WritesWhatItSaysAndRefusesBadArguments) {
    TempDir dir;
    ProgramResult r = run_program("divovevo", {"--backend", "window", "--rows", "30", "--scale", "3", "-o", "x.drv"},
                                  dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("x.drv"), std::string::npos);
    EXPECT_NE(r.out.find("80 x 30"), std::string::npos);
    std::vector<uint8_t> image = dir.read("x.drv");
    ASSERT_GE(image.size(), 0x62u);
    EXPECT_EQ(image[2] | image[3] << 8, 79);
    EXPECT_EQ(image[4] | image[5] << 8, 29);
    for (std::vector<std::string> bad : {std::vector<std::string>{"--rows", "26"}, {"--backend", "vga"},
                                         {"--scale", "0"}, {"--bogus"}, {"--scale", " 2"}, {"--scale", "+2"}}) {
        EXPECT_EQ(run_program("divovevo", bad, dir.path()).status, 2) << bad[0];
    }
}

// A file of the user's under the driver's name (the old DOS package's own driver, a damaged
// one, anything) is replaced only with --replace; a driver divovevo made is simply made again.
TEST(Divovevo, ReplacesOnlyItsOwnDriversUnlessAsked) {
    TempDir dir;
    ASSERT_EQ(run_program("divovevo", {"--backend", "window", "-o", "ours.drv"}, dir.path()).status, 0);
    std::vector<uint8_t> ours = dir.read("ours.drv");
    std::vector<uint8_t> damaged = ours;
    for (size_t i = 0x20; i < 0x40 && i < damaged.size(); ++i) damaged[i] = 0;
    // Made by a divovevo of another version: its settings byte says so, its entries are ours.
    std::vector<uint8_t> other_version = ours;
    other_version[drvimg::SETTINGS + 4] = uint8_t(drvimg::VERSION + 1);
    const std::vector<uint8_t> dos_driver = {'M', 'Z', 0x90, 0, 3, 0, 0, 0, 4, 0};
    struct Case {
        const char* what;
        std::vector<uint8_t> before;
        bool replace;
        bool written;
    } cases[] = {
        {"a driver of ours", ours, false, true},
        {"a driver of ours of another version", other_version, false, true},
        {"another program's driver", dos_driver, false, false},
        {"a damaged driver of ours", damaged, false, false},
        {"an empty file", {}, false, false},
        {"another program's driver, --replace", dos_driver, true, true},
    };
    for (const Case& c : cases) {
        dir.write("vekvideo.drv", c.before);
        std::vector<std::string> args = {"--backend", "headless"};
        if (c.replace) args.push_back("--replace");
        ProgramResult r = run_program("divovevo", args, dir.path());
        if (c.written) {
            EXPECT_EQ(r.status, 0) << c.what << r.err;
            EXPECT_NE(dir.read("vekvideo.drv"), c.before) << c.what;
        } else {
            EXPECT_EQ(r.status, 1) << c.what;
            EXPECT_EQ(r.err, "divovevo: vekvideo.drv is there and is no driver divovevo made; it is replaced only "
                             "with --replace\n")
                << c.what;
            EXPECT_EQ(dir.read("vekvideo.drv"), c.before) << c.what;
            EXPECT_EQ(r.out, "") << c.what;
        }
    }
}

// A driver made for the web page, started outside the page: the screen still works, headless,
// and the program says why.
TEST(Divovevo, WebDriverOutsideThePageRunsHeadless) {
    TempDir dir;
    make_all_files(dir);
    ProgramResult made = run_program("divovevo", {"--backend", "web"}, dir.path());
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find("web back end"), std::string::npos) << made.out;
    ProgramResult r = run_program("vekfont", {}, dir.path(), {"VEK_KEYS=Alt-X y"});
    EXPECT_EQ(r.status, 10) << r.err;
    EXPECT_NE(r.err.find("the web back end is not available here; running headless"), std::string::npos) << r.err;
}
