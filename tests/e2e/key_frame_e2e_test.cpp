// Every key's effect is in the frame shown at the program's next wait, also where the key only
// moves a blinking cursor (the symbol picker, the editors' cursor keys): the real program with
// the headless driver, whose pictures are taken at the waits a display would show them at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/machine.h"
#include "support/run_program.h"

namespace {

struct Pictures {
    std::vector<uint8_t> before, moved, back;
};

// Reaches the dialog, then pictures before the move, after it, and after the key back.
Pictures pictures(const std::string& open, const std::string& move, const std::string& back) {
    TempDir dir;
    for (const char* f : {"VEK.LIN", "VEK.GRF", "VEK.ENG", "VEK.KOR", "vekvideo.drv"})
        std::filesystem::copy_file(std::string(VEK_HOME_DIR) + "/" + f, dir.file(f));
    std::string keys = open + " snap:" + dir.file("before.png") + " " + move + " snap:" + dir.file("moved.png") + " " +
                       back + " snap:" + dir.file("back.png");
    ProgramResult r = run_program("vekfont", {}, dir.path(), {"VEK_KEYS=" + keys});
    EXPECT_EQ(r.status, 3) << r.err;  // the script ends in the dialog
    return {dir.read("before.png"), dir.read("moved.png"), dir.read("back.png")};
}

TEST(KeyToFrame, AMoveOfTheCursorAloneShowsAtTheNextWait) {
    struct Case {
        const char* dialog;
        const char* open;
        const char* move;
        const char* back;
    } cases[] = {
        {"symbol picker", "Ins Enter Enter F4", "Right", "Left"},
        {"symbol picker, a page down", "Ins Enter Enter F4 PgDn", "Down", "Up"},
        {"file-name editor", "Ins a b c", "Left", "Right"},
        {"Hangul editor", "Ins Enter Enter a b c Home", "End", "Home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        Pictures p = pictures(c.open, c.move, c.back);
        ASSERT_FALSE(p.before.empty());
        // The cursor shows in its new place at once, whatever the clock's phase, and in its
        // old place again after the key back.
        EXPECT_NE(p.moved, p.before);
        EXPECT_EQ(p.back, p.before);
    }
}

// The keys a macro plays are not taken from the keyboard buffer: after the last of them the
// frame still holds its whole effect, the cursor in its new place, as the same keys typed show.
TEST(KeyToFrame, AMacrosPlaybackShowsAsTheSameKeysTyped) {
    struct Case {
        const char* dialog;
        const char* open;
        const char* recorded;
        const char* back;
    } cases[] = {
        {"file-name editor", "Ins a b c", "Left Left", "Right Right"},
        {"symbol picker", "Ins Enter Enter F4", "Right Down", "Up Left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        TempDir dir;
        for (const char* f : {"VEK.LIN", "VEK.GRF", "VEK.ENG", "VEK.KOR", "vekvideo.drv"})
            std::filesystem::copy_file(std::string(VEK_HOME_DIR) + "/" + f, dir.file(f));
        const std::string keys = std::string(c.open) + " Shift-Ctrl-M " + c.recorded + " Shift-Ctrl-M snap:" +
                                 dir.file("typed.png") + " " + c.back + " snap:" + dir.file("back.png") +
                                 " Shift-Alt-M snap:" + dir.file("played.png");
        ProgramResult r = run_program("vekfont", {}, dir.path(), {"VEK_KEYS=" + keys});
        EXPECT_EQ(r.status, 3) << r.err;
        const std::vector<uint8_t> typed = dir.read("typed.png");
        ASSERT_FALSE(typed.empty());
        EXPECT_NE(dir.read("back.png"), typed);
        EXPECT_EQ(dir.read("played.png"), typed);
    }
}

}  // namespace
