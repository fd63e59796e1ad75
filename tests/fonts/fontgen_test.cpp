// fontgen run as the build runs it: the files it writes and the figures it prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "driver/png_image.h"
#include "platform/dos_paths.h"
#include "support/machine.h"
#include "support/run_program.h"

namespace {

// A font with misread syllables lists them, each with the syllable it reads as (the Baekmuk
// fonts do; the Unifont-based ones have none); the contact sheets are pictures of all nine.
void expect_misreadings_listed_and_sheets_drawn(const std::string& out, const TempDir& dir) {
    std::istringstream lines(out);
    std::string line;
    int listed = 0;
    while (std::getline(lines, line)) {
        if (line.find(" misread: ") == std::string::npos) continue;
        listed++;
        EXPECT_FALSE(line.rfind("UNI", 0) == 0 || line.rfind("VEK", 0) == 0) << line;
        // "갈>갊": a syllable, '>', the syllable it reads as, each three bytes of UTF-8.
        size_t arrow = line.find('>');
        ASSERT_NE(arrow, std::string::npos) << line;
        EXPECT_EQ(uint8_t(line[arrow - 3]) & 0xF0, 0xE0) << line;
        EXPECT_EQ(uint8_t(line[arrow + 1]) & 0xF0, 0xE0) << line;
    }
    EXPECT_GE(listed, 1) << out;
    EXPECT_NE(out.find("Korean fonts made and measured in "), std::string::npos) << out;
    for (const char* sheet : {"fonts-frequent-syllables.png", "fonts-beyond-ks-x-1001.png"}) {
        int w = 0, h = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(read_png_pixels(dir.file("sheets/") + sheet, &w, &h, &pixels)) << sheet;
        EXPECT_GT(w, 800) << sheet;
        EXPECT_GT(h, 9 * 3 * 32) << sheet;  // nine fonts, each at least a label and two lines
    }
}

TEST(Fontgen, WritesEveryFontWithDosNamesAndReportsEachKoreanFont) {
    TempDir dir;
    ProgramResult r = run_program("fontgen", {"--out", dir.file("home"), "--sheets", dir.file("sheets")}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    expect_misreadings_listed_and_sheets_drawn(r.out, dir);
    int korean = 0, english = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("home"))) {
        std::string name = entry.path().filename().string();
        EXPECT_EQ(dos_name_of_host(name), name) << "not an upper-case 8.3 name: " << name;
        std::string ext = name.substr(name.find('.') + 1);
        korean += ext == "KOR";
        english += ext == "ENG";
        // Every Korean font has its line of figures, its legibility among them.
        if (ext == "KOR") {
            std::istringstream lines(r.out);
            std::string line;
            bool reported = false;
            while (std::getline(lines, line))
                reported |= line.rfind(name + " ", 0) == 0 && line.find("syllables identical") != std::string::npos &&
                            line.find("worst") != std::string::npos && line.find("misread ") != std::string::npos;
            EXPECT_TRUE(reported) << name << "\n" << r.out;
            // The fonts whose source lacks syllables (Baekmuk's 2,350) also measure the ones
            // they compose, and name the worst; Unifont draws every syllable.
            const bool lacking = name == "BATANG.KOR" || name == "GULIM.KOR" || name == "DOTUM.KOR" || name == "HEADLINE.KOR";
            const size_t beyond = r.out.find(name + std::string(name.size() < 12 ? 12 - name.size() : 0, ' ') +
                                             " beyond the source: 8,822 syllables, strokes added ");
            EXPECT_EQ(beyond != std::string::npos, lacking) << name << "\n" << r.out;
            if (beyond != std::string::npos) {
                EXPECT_NE(r.out.find("; worst: ", beyond), std::string::npos) << name;
            }
        }
    }
    EXPECT_GE(korean, 4);
    EXPECT_GE(english, 3);
    for (const char* name : {"VEK.KOR", "VEK.ENG", "VEK.LIN", "VEK.GRF"})
        EXPECT_TRUE(std::filesystem::exists(dir.file("home/") + name)) << name;
    EXPECT_EQ(std::filesystem::file_size(dir.file("home/VEK.ENG")), 4096u);
}

// --out into a directory that already holds a file under a name it writes (a font of the
// user's, a sheet) writes nothing at all without --replace and names the file; with --replace
// the file is replaced by the built font.
TEST(Fontgen, OutReplacesAFileThereOnlyWithReplace) {
    const std::vector<uint8_t> mine = {'m', 'i', 'n', 'e', '\n'};
    struct Case {
        const char* placed;
    };
    for (const Case c : {Case{"home/BATANG.KOR"}, Case{"home/VEK.LIN"}, Case{"sheets/fonts-beyond-ks-x-1001.png"}}) {
        SCOPED_TRACE(c.placed);
        TempDir dir;
        std::filesystem::create_directories(dir.file("home"));
        std::filesystem::create_directories(dir.file("sheets"));
        dir.write(c.placed, mine);
        dir.write("home/NOTES.TXT", mine);
        std::vector<std::string> args = {"--out", dir.file("home"), "--sheets", dir.file("sheets")};
        ProgramResult refused = run_program("fontgen", args, dir.path());
        EXPECT_EQ(refused.status, 1) << refused.out;
        EXPECT_NE(refused.err.find(c.placed), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("--replace"), std::string::npos) << refused.err;
        EXPECT_EQ(dir.read(c.placed), mine);
        int files = 0;
        for (const char* sub : {"home", "sheets"})
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.file(sub))) files++;
        EXPECT_EQ(files, 2) << "written beside the refused file";
    }
    TempDir dir;
    std::filesystem::create_directories(dir.file("home"));
    dir.write("home/BATANG.KOR", mine);
    ProgramResult replaced = run_program("fontgen", {"--out", dir.file("home"), "--replace"}, dir.path());
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(std::filesystem::file_size(dir.file("home/BATANG.KOR")), 29184u);
    EXPECT_EQ(run_program("fontgen", {"--choose-final-sets", "--replace"}, dir.path()).status, 2);
}

TEST(Fontgen, MissingSourceOrBadArgumentsFail) {
    TempDir dir;
    ProgramResult missing = run_program("fontgen", {"--out", dir.file("home"), "--unifont", dir.file("none.hex")}, dir.path());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.hex"), std::string::npos) << missing.err;
    EXPECT_EQ(run_program("fontgen", {}, dir.path()).status, 2);
    EXPECT_EQ(run_program("fontgen", {"--out"}, dir.path()).status, 2);
    EXPECT_EQ(run_program("fontgen", {"--colour", "red"}, dir.path()).status, 2);
    // The search for final sets writes no fonts, so it takes no --out.
    EXPECT_EQ(run_program("fontgen", {"--choose-final-sets", "--out", dir.file("home")}, dir.path()).status, 2);
}

}  // namespace
