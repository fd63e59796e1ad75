// A keyboard macro in the real program: recorded on the main screen, played in the file-name
// editor, it must do exactly what typing its keys there does.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/machine.h"
#include "support/run_program.h"

namespace {

constexpr size_t LIB_SIZE = 24604;
constexpr size_t ENGLISH_COUNT = 2;
constexpr size_t ENGLISH_NAMES = 23824;

void copy_in(const TempDir& dir, const std::string& from, const std::string& to) {
    std::filesystem::copy_file(std::string(VEK_HOME_DIR) + "/" + from, dir.file(to));
}

// The shipped fonts and driver, a font to add, and a library with two English entries.
void prepare(const TempDir& dir) {
    for (const char* f : {"VEK.LIN", "VEK.GRF", "VEK.ENG", "VEK.KOR", "vekvideo.drv"}) copy_in(dir, f, f);
    copy_in(dir, "TERMBOLD.ENG", "FOO.ENG");
    std::vector<uint8_t> lib(LIB_SIZE, 0);
    lib[ENGLISH_COUNT] = 2;
    const std::string names[] = {"A.ENG", "B.ENG"};
    for (size_t i = 0; i < 2; ++i)
        for (size_t k = 0; k < names[i].size(); ++k) lib[ENGLISH_NAMES + 13 * i + k] = uint8_t(names[i][k]);
    dir.write("vekfont.lib", lib);
}

std::string tone_lines(const std::string& err) {
    std::istringstream in(err);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("tone ", 0) == 0) out += line + "\n";
    return out;
}

struct Outcome {
    ProgramResult run;
    std::vector<uint8_t> lib, screen;
};

Outcome run_with(const std::string& keys) {
    TempDir dir;
    prepare(dir);
    Outcome o;
    o.run = run_program("vekfont", {}, dir.path(), {"VEK_KEYS=" + keys, "VEK_TONES=1"});
    o.lib = dir.read("vekfont.lib");
    o.screen = dir.read("final.png");
    return o;
}

std::string entry_name(const std::vector<uint8_t>& lib, size_t slot) {
    std::string name;
    for (size_t k = 0; k < 13 && lib[ENGLISH_NAMES + 13 * slot + k]; ++k) name += char(lib[ENGLISH_NAMES + 13 * slot + k]);
    return name;
}

}  // namespace

TEST(MacroEndToEnd, MacroFromTheMainScreenPlaysInTheFileNameEditorAsTyped) {
    // On the main screen End moves the selection to the free row of the English list and the
    // four Lefts switch lists there and back. In the file-name editor the same keys put the
    // cursor behind the '*' of the offered "*.ENG", so that "OO" makes the pattern *OO.ENG.
    const std::string keys = "End Left Left Left Left";
    const std::string rest = " \"OO\" Enter Enter Enter F2 snap:final.png Alt-X y";

    Outcome typed = run_with("Tab " + keys + " Ins " + keys + rest);
    Outcome played = run_with("Tab Shift-Ctrl-M " + keys + " Shift-Ctrl-M Ins Shift-Alt-M" + rest);

    ASSERT_EQ(typed.run.status, 10) << typed.run.err;
    ASSERT_EQ(played.run.status, 10) << played.run.err;
    ASSERT_EQ(typed.lib.size(), LIB_SIZE);
    // The new font went behind the two entries, where End had put the selection.
    EXPECT_EQ(typed.lib[ENGLISH_COUNT], 3);
    EXPECT_EQ(entry_name(typed.lib, 0), "A.ENG");
    EXPECT_EQ(entry_name(typed.lib, 1), "B.ENG");
    EXPECT_EQ(entry_name(typed.lib, 2), "FOO.ENG");

    EXPECT_TRUE(played.lib == typed.lib);
    ASSERT_FALSE(typed.screen.empty());
    EXPECT_TRUE(played.screen == typed.screen);
    EXPECT_EQ(played.run.out, typed.run.out);
    // The recording's two tones, then whatever typing the keys sounded.
    EXPECT_EQ(tone_lines(played.run.err), "tone 5000 Hz 50 ms\ntone 3000 Hz 80 ms\n" + tone_lines(typed.run.err));
}

namespace {

constexpr size_t KOREAN_NAMES = 23044;

// The shipped fonts and driver, and a library of four Korean entries.
std::vector<uint8_t> run_on_four_entries(const std::string& keys, ProgramResult* result) {
    TempDir dir;
    for (const char* f : {"VEK.LIN", "VEK.GRF", "VEK.ENG", "VEK.KOR", "BATANG.KOR", "GULIM.KOR", "DOTUM.KOR",
                          "vekvideo.drv"})
        copy_in(dir, f, f);
    std::vector<uint8_t> lib(LIB_SIZE, 0);
    lib[0] = 4;
    const std::string names[] = {"VEK.KOR", "BATANG.KOR", "GULIM.KOR", "DOTUM.KOR"};
    for (size_t i = 0; i < 4; ++i)
        for (size_t k = 0; k < names[i].size(); ++k) lib[KOREAN_NAMES + 13 * i + k] = uint8_t(names[i][k]);
    dir.write("vekfont.lib", lib);
    *result = run_program("vekfont", {}, dir.path(), {"VEK_KEYS=" + keys + " snap:final.png Alt-X y"});
    std::vector<uint8_t> out = dir.read("vekfont.lib");
    out.insert(out.end(), 0);
    std::vector<uint8_t> screen = dir.read("final.png");
    out.insert(out.end(), screen.begin(), screen.end());
    return out;
}

}  // namespace

// Recorded in the display-name editor in Hangul mode (where Shift-Space switches to English),
// played in the next one, which the macro puts in Hangul mode first: the macro's keys stay
// inside the editor on both layouts and do what typing them does. On the three-set layout they
// used to run on at the main screen, where "Del y" deleted an entry.
TEST(MacroEndToEnd, MacroRecordedInHangulModeStaysInTheEditor) {
    for (const std::string layout : {"", "Ctrl-K "}) {
        SCOPED_TRACE(layout.empty() ? "three-set" : "two-set");
        ProgramResult played_run, typed_run;
        std::vector<uint8_t> played = run_on_four_entries(
            layout + "F10 Shift-Space Shift-Ctrl-A Shift-Space Del y Shift-Ctrl-A Esc F10 Shift-Alt-A x Enter F2",
            &played_run);
        std::vector<uint8_t> typed =
            run_on_four_entries(layout + "F10 Shift-Space Shift-Space Del y Esc F10 Shift-Space Shift-Space Del y x Enter F2",
                                &typed_run);
        ASSERT_EQ(played_run.status, 10) << played_run.err;
        ASSERT_EQ(typed_run.status, 10) << typed_run.err;
        ASSERT_GT(played.size(), LIB_SIZE);
        EXPECT_EQ(played[0], 4);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&played[KOREAN_NAMES + 13 * 3])), "DOTUM.KOR");
        EXPECT_TRUE(played == typed);
    }
}
