// fontgen's commands refuse what they cannot do, each with the reason and the status the README
// gives (1 a fault of a file, 2 a command line it cannot follow), and write nothing then: no
// output, no temporary file, no file of the user's changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "support/host_entries.h"
#include "support/machine.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Runs fontgen on bad inputs, bad output names and a directory closed to writing, and checks the
// refusals. The first test fills one directory with good, damaged and already taken files,
// snapshots it with contents, and compares that snapshot after each run. The second changes to
// another user, since root is not held back by permission bits. Both go through the same helper,
// which differs between them only in the user it runs as.
const std::string HOME = VEK_HOME_DIR;
// The user id that Linux systems customarily give to nobody, an account that owns none of the
// test's files.
constexpr int NOBODY = 65534;

// The default of -1 names no user; the test of the read-only directory is the one that passes an
// id.
ProgramResult fontgen(const std::vector<std::string>& args, const TempDir& dir, int user = -1) {
    RunOptions o;
    o.timeout_seconds = 120;
    o.user_id = user;
    return run_program("fontgen", args, dir.path(), {}, o);
}

// Every name in the directory with its bytes, for a before/after comparison.
std::map<std::string, std::vector<uint8_t>> contents(const TempDir& dir) {
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
        std::string name = fs::relative(e.path(), dir.path()).string();
        // Directories are entered with empty bytes, so a stray new directory changes the map just
        // as a stray file does.
        out[name] = e.is_regular_file() ? dir.read(name) : std::vector<uint8_t>{};
    }
    return out;
}

TEST(FontgenRefusals, EachSaysWhyAndWritesNothing) {
    TempDir dir;
    // Works on copies, so that the inputs lie inside the snapshot and a change to them is noticed.
    fs::copy_file(HOME + "/VEK.KOR", dir.file("VEK.KOR"));
    fs::copy_file(HOME + "/VEK.ENG", dir.file("VEK.ENG"));
    std::vector<uint8_t> kor = dir.read("VEK.KOR");
    dir.write("EMPTY.KOR", {});
    dir.write("CUT.KOR", std::vector<uint8_t>(kor.begin(), kor.begin() + 5000));
    // The same six bytes are written under two names. As TEXT.KOR they are judged as a Korean font
    // of the wrong length, as text.txt they are no font at all, so the extension decides which
    // message is due.
    dir.write("TEXT.KOR", {'h', 'e', 'l', 'l', 'o', '\n'});
    dir.write("text.txt", {'h', 'e', 'l', 'l', 'o', '\n'});
    dir.write("empty.ttf", {});
    dir.write("CUT.LIB", std::vector<uint8_t>(100, 0));
    // The bytes in the taken files matter: they are part of the snapshot, so overwriting either
    // one shows.
    dir.write("taken.png", {1, 2, 3});
    dir.write("taken.bdf", {4, 5, 6});
    fs::create_directory(dir.file("adir"));
    // A font property that is no number: atoi took "99999999999999" for 276447231.
    std::string bdf = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 16 0 -2\nSTARTPROPERTIES 2\nFONT_ASCENT 99999999999999\n"
                      "FONT_DESCENT 2\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nBBX 8 16 0 -2\nBITMAP\n"
                      "00\n00\n00\n00\n00\n18\n24\n42\n42\n7E\n42\n42\n42\n00\n00\n00\nENDCHAR\nENDFONT\n";
    // The rest of this font is sound, with the 16 rows its box asks for, which leaves FONT_ASCENT
    // as the one thing to object to.
    dir.write("ascent.bdf", std::vector<uint8_t>(bdf.begin(), bdf.end()));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    // Some cases have two faults and so fix the order of the checks: CUT.LIB is damaged, but with
    // the output name "x" the status is 2, so the command line is judged before the file. Likewise
    // 'adir' is refused for its ending, not for being a directory.
    const std::vector<Case> cases = {
        // Inputs that are no font or library.
        {{"export", "missing.KOR", "-o", "x.bdf"}, 1, "cannot read missing.KOR: No such file or directory"},
        {{"export", "adir", "-o", "x.bdf"}, 1, "cannot read adir: it is a directory"},
        {{"export", "EMPTY.KOR", "-o", "x.bdf"}, 1, "EMPTY.KOR: a Korean font of 0 bytes"},
        {{"export", "CUT.KOR", "-o", "x.bdf"}, 1, "CUT.KOR: a Korean font of 5,000 bytes"},
        {{"export", "TEXT.KOR", "-o", "x.bdf"}, 1, "a Korean font of 6 bytes"},
        {{"export", "text.txt", "-o", "x.bdf"}, 1, "the length of no DOS font"},
        {{"sheet", "CUT.KOR", "-o", "x.png"}, 1, "CUT.KOR: a Korean font of 5,000 bytes"},
        {{"sheet", "text.txt", "-o", "x.png"}, 1, "not a font fontgen reads"},
        {{"sheet", "adir", "-o", "x.png"}, 1, "it is a directory"},
        {{"compare", "VEK.KOR", "missing.bdf", "-o", "x.png"}, 1, "cannot read missing.bdf"},
        {{"library", "CUT.LIB", "-o", "x.png"}, 1, "CUT.LIB: 100 bytes; a library is exactly 24,604 bytes"},
        {{"library", "adir", "-o", "x.png"}, 1, "it is a directory"},
        {{"import", "EMPTY.KOR", "-o", "X.KOR"}, 1, "EMPTY.KOR: a Korean font of 0 bytes"},
        {{"import", "text.txt", "-o", "X.ENG"}, 1, "not a font fontgen reads"},
        {{"import", "text.txt", "-o", "X.KOR"}, 1, "not a font fontgen reads"},
        {{"import", "empty.ttf", "-o", "X.KOR"}, 1, "empty.ttf: the file is empty"},
        {{"import", "ascent.bdf", "-o", "X.ENG"}, 1, "ascent.bdf: its FONT_ASCENT is '99999999999999', no number of pixels"},
        // Outputs that are there, or misnamed.
        {{"sheet", "VEK.KOR", "-o", "taken.png"}, 1, "taken.png is there already; fontgen replaces a file only with --replace"},
        {{"export", "VEK.KOR", "-o", "taken.bdf"}, 1, "taken.bdf is there already"},
        {{"sheet", "VEK.KOR", "-o", "adir", "--replace"}, 2, "must end in .png, not 'adir'"},
        {{"sheet", "VEK.KOR", "-o", "x.bdf"}, 2, "the output's name must end in .png, not 'x.bdf'"},
        {{"compare", "VEK.KOR", "VEK.KOR", "-o", "x.txt"}, 2, "must end in .png"},
        {{"library", "CUT.LIB", "-o", "x"}, 2, "must end in .png"},
        {{"export", "VEK.KOR", "-o", "x.png"}, 2, "must end in .bdf, .hex or .psf"},
        {{"export", "VEK.KOR", "-o", "adir/../VEK.KOR", "--replace"}, 2, "must end in .bdf"},
        {{"sheet", "VEK.KOR", "-o", "nodir/x.png"}, 1, "there is no directory nodir"},
        // Numbers read whole.
        {{"sheet", "VEK.KOR", "-o", "x.png", "--zoom", " 2"}, 2, "--zoom takes a whole number from 1 to 8, not ' 2'"},
        {{"sheet", "VEK.KOR", "-o", "x.png", "--zoom", "+2"}, 2, "not '+2'"},
        {{"sheet", "VEK.KOR", "-o", "x.png", "--zoom", "2x"}, 2, "not '2x'"},
        {{"sheet", "VEK.KOR", "-o", "x.png", "--unscaled"}, 2, "--unscaled is for --plain text"},
        {{"sheet", "VEK.KOR", "-o", "x.png", "--ks", "--per-line", "10"}, 2, "--per-line is for --plain text"},
    };
    // Taken once, after the last input is written. The loop never renews it, so something left
    // behind by one case makes the later ones fail too; look at the first failure.
    auto before = contents(dir);
    for (const Case& c : cases) {
        ProgramResult r = fontgen(c.args, dir);
        std::string what = c.args[0] + " " + c.args[1];
        EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << what << "\n" << r.err;
        // A refusal speaks on the error stream alone, so a script reading standard output gets
        // nothing.
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(contents(dir), before) << what << ": the directory changed";
    }
}

// A directory the user may not write (the tests run as root run fontgen as nobody): every
// command says so, and the file there stays.
TEST(FontgenRefusals, AReadOnlyDirectoryKeepsWhatIsInIt) {
    // Covers a new file from three of the commands and the replacement of an existing one. The
    // files are made before the modes are set, because afterwards an ordinary owner could not
    // write into ro.
    TempDir dir;
    fs::copy_file(HOME + "/VEK.KOR", dir.file("VEK.KOR"));
    fs::create_directory(dir.file("ro"));
    dir.write("ro/kept.png", {1, 2, 3});
    // The other user has to be able to enter the directory and read the font, or the runs would
    // fail for a reason other than the one tested.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.file("VEK.KOR").c_str(), 0644), 0);
    ASSERT_EQ(chmod(dir.file("ro").c_str(), 0555), 0);
    struct Case {
        std::vector<std::string> args;
    };
    // The output path stands at index 3 in each case, which the checks below rely on. The first
    // case passes --replace to get beyond the refusal of an existing file and reach the write
    // itself.
    const std::vector<Case> cases = {
        {{"sheet", "VEK.KOR", "-o", "ro/kept.png", "--replace"}}, {{"sheet", "VEK.KOR", "-o", "ro/new.png"}},
        {{"export", "VEK.KOR", "-o", "ro/new.bdf"}},           {{"import", "VEK.KOR", "-o", "ro/NEW.KOR"}},
    };
    for (const Case& c : cases) {
        ProgramResult r = fontgen(c.args, dir, NOBODY);
        EXPECT_EQ(r.status, 1) << c.args[3] << r.err;
        // The message shows that output goes first to a temporary file in the target's own
        // directory, so the directory's permission decides, even where the file is there already.
        EXPECT_NE(r.err.find(c.args[3] + ": not written: cannot create a temporary file in ro: Permission denied"),
                  std::string::npos)
            << r.err;
        // Comparing the whole set of names also catches a temporary file left behind.
        EXPECT_EQ(entries(dir.file("ro")), (std::set<std::string>{"kept.png"})) << c.args[3];
        EXPECT_EQ(dir.read("ro/kept.png"), (std::vector<uint8_t>{1, 2, 3}));
    }
    // Gives the owner the write bit back, without which an ordinary user could not delete what is
    // in ro. The loop uses EXPECT and not ASSERT, so a failed check does not skip this.
    chmod(dir.file("ro").c_str(), 0755);
}

}  // namespace
