// The file selection dialog run on the headless screen with key scripts over temporary trees.
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/headless/headless.h"
#include "files/current_file.h"
#include "files/dir_listing.h"
#include "files/file_dialog.h"
#include "files_fixture.h"
#include "keyboard/keys.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "screen/attr_stack.h"
#include "screen/driver_calls.h"
#include "screen/windows.h"
#include "support/iconv_johab.h"

namespace {

using Names = std::vector<std::string>;

struct Outcome {
    uint16_t result;
    std::string path;
};

class FileDialog : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        drv_attribute = 0;
        before_ = screen_copy();
    }

    // A fresh machine after a run the key script cut short, keeping the current file name and
    // the current directory of C:.
    void restart() {
        std::string name = current_file_name, cwd = dos_current_directory(2);
        reset_machine();
        start_test_screen();
        drv_attribute = 0;
        before_ = screen_copy();
        std::strcpy(current_file_name, name.c_str());
        dos_set_current_directory(2, cwd);
    }

    // Runs select_file on the typed text; the script must end the dialog.
    Outcome select(const std::string& typed, const std::string& keys) {
        if (window_area_used != 0) restart();
        load(typed);
        type_keys(keys);
        uint16_t r = select_file(path_);
        return {r, path_};
    }

    // Runs select_file until the key script is used up: the dialog is then waiting with its
    // screen up.
    void select_until_keys_end(const std::string& typed, const std::string& keys) {
        if (window_area_used != 0) restart();
        load(typed);
        type_keys(keys);
        EXPECT_THROW(select_file(path_), KeyScriptEnded);
    }

    void load(const std::string& typed) {
        std::memset(path_, 0x5A, sizeof path_);
        std::memcpy(path_, typed.c_str(), typed.size() + 1);
    }

    // Everything as before the call: screen, windows, attribute.
    void expect_screen_restored() {
        EXPECT_EQ(screen_copy(), before_);
        EXPECT_EQ(window_area_used, 0);
        EXPECT_EQ(attr_stack_top, 0);
        EXPECT_EQ(uint16_t(drv_attribute), 0);
    }

    static std::string highlighted() { return dir_listing[list_top + list_row].name; }
    static Names listed() {
        Names out;
        for (uint16_t i = 0; i < entry_count; ++i) out.push_back(dir_listing[i].name);
        return out;
    }
    static std::string top_row() { return trimmed(screen_text(0, 0, 80)); }
    static std::string list_row_text(int r) { return screen_text(55, r + 2, 22); }
    // The list row drawn without inversion: the highlight bar.
    static int bar_row() {
        int found = -1;
        for (int r = 0; r <= 20; ++r)
            if (!read_cell(56, r + 2).inverted) found = found == -1 ? r : -2;
        return found;
    }
    static int beeps() {
        int n = 0;
        const std::string& log = headless_tone_log();
        for (size_t p = log.find("5000/50"); p != std::string::npos; p = log.find("5000/50", p + 1)) ++n;
        return n;
    }

    // A file row: the name padded to 15 characters, then the size field.
    static std::string file_row(const std::string& name, const std::string& size_field) {
        std::string row = " " + name;
        row.resize(15, ' ');
        return row + size_field;
    }
    static std::string dir_row(const std::string& name) {
        std::string row = " " + name + "\\";
        row.resize(22, ' ');
        return row;
    }
    // Every text the centre row showed while the program waited for a key.
    std::vector<std::string> centre_texts_;
    void watch_centre_row() {
        hook_ = std::make_unique<WaitHook>([this] { centre_texts_.push_back(screen_text(0, 12, 80)); });
    }
    bool centre_showed(const std::string& text) const {
        for (const std::string& t : centre_texts_)
            if (t.find(text) != std::string::npos) return true;
        return false;
    }
    std::unique_ptr<WaitHook> hook_;

    char path_[PATH_TEXT_SIZE];
    std::vector<uint8_t> before_;
};

TEST_F(FileDialog, PatternWithFurtherExtensionsListsBoth) {
    directory("WORK");
    for (const char* n : {"WORK/A.KOR", "WORK/B.ENG", "WORK/C.TXT", "WORK/D.KOR"}) file(n);
    directory("WORK/FONTS");
    dos_set_current_directory(2, "WORK");
    select_until_keys_end("*.kor;eng", "");
    EXPECT_EQ(top_row(), "C:\\WORK\\*.KOR;ENG");
    EXPECT_EQ(listed(), (Names{"A.KOR", "B.ENG", "D.KOR", "..", "FONTS"}));
    EXPECT_EQ(list_row_text(0), file_row("A.KOR", "    1K "));
    EXPECT_EQ(list_row_text(3), dir_row(".."));
    EXPECT_EQ(list_row_text(4), dir_row("FONTS"));
    EXPECT_EQ(list_row_text(5), std::string(22, ' '));
    EXPECT_EQ(bar_row(), 0);
    // The key line on the bottom row, as iconv spells it.
    EXPECT_EQ(std::string(FILE_KEY_LINE.c_str()),
              utf8_to_johab(" [RETURN] 선택       [DEL/CtrlY] 화일 지움      [ESC] 취소"));
    EXPECT_EQ(std::string(DELETE_FILE_QUESTION.c_str()), utf8_to_johab(" 화일을 지울까요? "));
    std::string bottom = screen_text(0, 24, 80);
    EXPECT_NE(bottom.find("[RETURN]"), std::string::npos) << bottom;
    EXPECT_NE(bottom.find("[DEL/CtrlY]"), std::string::npos) << bottom;
    EXPECT_NE(bottom.find("[ESC]"), std::string::npos) << bottom;

    select_until_keys_end("*.KOR", "");
    EXPECT_EQ(top_row(), "C:\\WORK\\*.KOR");
}

TEST_F(FileDialog, ExactNameWithoutExtension) {
    directory("WORK");
    directory("WORK/SUB");
    file("WORK/FONT.KOR");
    dos_set_current_directory(2, "WORK");
    // Without a file FONT the list shows the subdirectories only.
    select_until_keys_end("FONT", "");
    EXPECT_EQ(top_row(), "C:\\WORK\\FONT.");
    EXPECT_EQ(listed(), (Names{"..", "SUB"}));
    // With it, it is chosen at once.
    restart();
    file("WORK/FONT");
    Outcome o = select("font", "");
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.path, "C:\\WORK\\FONT.");
    EXPECT_EQ(dialog_open, 0);
    expect_screen_restored();
}

TEST_F(FileDialog, ExactNameChoosesTheOnlyFileOrShowsTheList) {
    directory("WORK");
    file("WORK/MYFONT.KOR", 1024);
    file("WORK/OTHER.KOR");
    dos_set_current_directory(2, "WORK");
    Outcome o = select("myfont.kor", "");
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.path, "C:\\WORK\\MYFONT.KOR");
    expect_screen_restored();

    file("WORK/MYFONT.ENG");
    select_until_keys_end("MYFONT;KOR;ENG", "");
    EXPECT_EQ(dialog_open, 1);
    EXPECT_EQ(listed(), (Names{"MYFONT.ENG", "MYFONT.KOR", ".."}));
    EXPECT_EQ(list_row_text(1), file_row("MYFONT.KOR", "    2K "));
}

TEST_F(FileDialog, ExactDirectoryNameIsEnteredAtOnce) {
    directory("WORK");
    directory("WORK/FONTS");
    directory("WORK/FONTS/DEEP");
    file("WORK/FONTS/A.KOR");
    file("WORK/FONTS/FONTS.KOR");
    dos_set_current_directory(2, "WORK");
    select_until_keys_end("fonts", "");
    EXPECT_EQ(top_row(), "C:\\WORK\\FONTS\\FONTS.");
    EXPECT_EQ(listed(), (Names{"..", "DEEP"}));
    EXPECT_EQ(std::string(path_dir), "\\WORK\\FONTS\\");
}

TEST_F(FileDialog, ReturnOnParentListsTheParentWithTheSamePattern) {
    directory("WORK");
    file("WORK/A.KOR");
    file("ROOT.KOR");
    file("ROOT.ENG");
    dos_set_current_directory(2, "WORK");
    select_until_keys_end("*.KOR", "Down Enter");
    EXPECT_EQ(top_row(), "C:\\*.KOR");
    EXPECT_EQ(listed(), (Names{"ROOT.KOR", "WORK"}));  // the root has no ".."
    // and a file chosen there comes back with its full path
    Outcome o = select("*.KOR", "Down Enter Enter");
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.path, "C:\\ROOT.KOR");
}

TEST_F(FileDialog, PreselectionFollowsTheCurrentFileName) {
    for (const char* n : {"A.KOR", "B.KOR", "C.KOR"}) file(n);
    directory("SUB");
    std::strcpy(current_file_name, "b.kor");
    select_until_keys_end("*.KOR", "");
    EXPECT_EQ(highlighted(), "C.KOR");
    EXPECT_EQ(bar_row(), 2);

    std::strcpy(current_file_name, "C.KOR");  // the last file: the first subdirectory follows
    select_until_keys_end("*.KOR", "");
    EXPECT_EQ(highlighted(), "SUB");

    std::strcpy(current_file_name, "C.KOR");  // the last entry of all: it stays on it
    rmdir(dir_.file("SUB").c_str());
    select_until_keys_end("*.KOR", "");
    EXPECT_EQ(highlighted(), "C.KOR");

    current_file_name[0] = 0;
    select_until_keys_end("*.KOR", "");
    EXPECT_EQ(highlighted(), "A.KOR");
}

TEST_F(FileDialog, MovingStopsAtTheEndsWithABeep) {
    for (const char* n : {"A.KOR", "B.KOR", "C.KOR", "D.KOR", "E.KOR"}) file(n);
    struct Case {
        const char* keys;
        const char* highlighted;
        int beeps;
    } cases[] = {
        {"PgDn", "E.KOR", 0},
        {"Down Down PgUp", "A.KOR", 0},
        {"Up", "A.KOR", 1},
        {"PgUp", "A.KOR", 1},
        {"End Down", "E.KOR", 1},
        {"End PgDn", "E.KOR", 1},
        {"Space Ctrl-x Ctrl-e", "B.KOR", 0},
        {"Ctrl-c Ctrl-r", "A.KOR", 0},
        {"End Home", "A.KOR", 0},
        {"Down F1 Left 1 Tab", "B.KOR", 0},  // keys of no meaning here change nothing
    };
    for (const Case& c : cases) {
        restart();
        int before = beeps();
        select_until_keys_end("*.KOR", c.keys);
        EXPECT_EQ(highlighted(), c.highlighted) << c.keys;
        EXPECT_EQ(beeps() - before, c.beeps) << c.keys;
    }
}

TEST_F(FileDialog, LongListsScroll) {
    for (int i = 0; i < 30; ++i) file("F" + std::to_string(10 + i) + ".KOR");
    select_until_keys_end("*.KOR", "End");
    EXPECT_EQ(list_top, 9);
    EXPECT_EQ(list_row, 20);
    EXPECT_EQ(list_row_text(0), file_row("F19.KOR", "    1K "));
    EXPECT_EQ(list_row_text(20), file_row("F39.KOR", "    1K "));
    EXPECT_EQ(bar_row(), 20);
    // 29 - 24 = 5 lies above the top entry 9, and not above the bar's row 4: it becomes the top.
    select_until_keys_end("*.KOR", "End PgUp PgUp PgUp");
    EXPECT_EQ(highlighted(), "F15.KOR");
    EXPECT_EQ(list_top, 5);
    EXPECT_EQ(list_row, 0);
    EXPECT_EQ(list_row_text(0), file_row("F15.KOR", "    1K "));
    // From there Up goes above the top entry with the bar on row 0: the list scrolls by one.
    select_until_keys_end("*.KOR", "End PgUp PgUp PgUp Up");
    EXPECT_EQ(list_top, 4);
    EXPECT_EQ(list_row, 0);
    select_until_keys_end("*.KOR", "PgDn PgDn PgDn");
    EXPECT_EQ(highlighted(), "F34.KOR");
    EXPECT_EQ(list_top, 4);
}

TEST_F(FileDialog, LetterJumpWraps) {
    for (const char* n : {"ALPHA.KOR", "BETA.KOR", "BRAVO.KOR"}) file(n);
    std::strcpy(current_file_name, "BETA.KOR");
    select_until_keys_end("*.KOR", "");
    ASSERT_EQ(highlighted(), "BRAVO.KOR");
    select_until_keys_end("*.KOR", "b");
    EXPECT_EQ(highlighted(), "BETA.KOR");
    select_until_keys_end("*.KOR", "b a");
    EXPECT_EQ(highlighted(), "ALPHA.KOR");
    select_until_keys_end("*.KOR", "B");
    EXPECT_EQ(highlighted(), "BETA.KOR");
    select_until_keys_end("*.KOR", "a a z");  // only the entry itself, then none: it stays
    EXPECT_EQ(highlighted(), "ALPHA.KOR");
}

TEST_F(FileDialog, DeletingAFile) {
    for (const char* n : {"A.KOR", "B.KOR", "C.KOR"}) file(n);
    directory("SUB");
    // Yes deletes; the entry goes and the highlight stays at its index.
    select_until_keys_end("*.KOR", "Down Del Enter");
    EXPECT_FALSE(exists("B.KOR"));
    EXPECT_EQ(listed(), (Names{"A.KOR", "C.KOR", "SUB"}));
    EXPECT_EQ(highlighted(), "C.KOR");
    EXPECT_EQ(list_row_text(1), file_row("C.KOR", "    1K "));
    EXPECT_EQ(list_row_text(3), std::string(22, ' '));
    // No, and Esc at the question, keep the file and the dialog.
    select_until_keys_end("*.KOR", "Ctrl-y n Ctrl-g Esc");
    EXPECT_TRUE(exists("A.KOR"));
    EXPECT_EQ(dialog_open, 1);
    // A directory cannot be deleted: only a beep.
    restart();
    int before = beeps();
    select_until_keys_end("*.KOR", "End Del");
    EXPECT_EQ(beeps() - before, 1);
    EXPECT_TRUE(exists("SUB"));
}

TEST_F(FileDialog, DeletingTheLastEntryMovesTheHighlightUp) {
    for (const char* n : {"A.KOR", "B.KOR"}) file(n);
    select_until_keys_end("*.KOR", "End Del y");
    EXPECT_EQ(listed(), Names{"A.KOR"});
    EXPECT_EQ(highlighted(), "A.KOR");
}

TEST_F(FileDialog, DeletingTheOnlyFileOfARootEndsTheDialog) {
    file("ONLY.KOR");
    Outcome o = select("*.kor", "Del Enter");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.path, "*.KOR");
    EXPECT_FALSE(exists("ONLY.KOR"));
    EXPECT_EQ(key_code, KEY_ESC);
    expect_screen_restored();
}

TEST_F(FileDialog, RefusedDeletionShowsTheErrorAndKeepsTheList) {
    directory("RO");
    for (const char* n : {"RO/A.KOR", "RO/B.KOR"}) file(n);
    // The host refuses in a read-only directory; DOS itself refuses a read-only file (so the
    // refusal also happens for a user the host lets write anywhere).
    chmod(dir_.file("RO/A.KOR").c_str(), 0444);
    chmod(dir_.file("RO").c_str(), 0555);
    watch_centre_row();
    select_until_keys_end("RO\\*.KOR", "Del Enter Space");
    EXPECT_TRUE(centre_showed(std::strerror(EACCES)));
    EXPECT_TRUE(exists("RO/A.KOR"));
    EXPECT_EQ(listed(), (Names{"A.KOR", "B.KOR", ".."}));
    EXPECT_EQ(highlighted(), "A.KOR");
    EXPECT_EQ(list_row_text(0), file_row("A.KOR", "    1K "));
    EXPECT_EQ(bar_row(), 0);
    EXPECT_EQ(uint16_t(drv_attribute), 1);  // the list window draws on with its attribute
    // Return or Esc that closes the error box does not end the dialog either.
    for (const char* keys : {"Del Enter Enter", "Del Enter Esc"}) {
        select_until_keys_end("RO\\*.KOR", keys);
        EXPECT_EQ(dialog_open, 1) << keys;
        EXPECT_EQ(key_code, KEY_DEL) << keys;
        EXPECT_EQ(highlighted(), "A.KOR") << keys;
        EXPECT_EQ(bar_row(), 0) << keys;
    }
    if (geteuid() != 0) {  // a user the host keeps out of the directory
        centre_texts_.clear();
        select_until_keys_end("RO\\*.KOR", "Down Del Enter Space");
        EXPECT_TRUE(centre_showed(std::strerror(EACCES)));
        EXPECT_TRUE(exists("RO/B.KOR"));
        EXPECT_EQ(listed(), (Names{"A.KOR", "B.KOR", ".."}));
    }
    chmod(dir_.file("RO").c_str(), 0755);
}

TEST_F(FileDialog, CommandKeysEndTheDialog) {
    file("A.KOR");
    file("B.KOR");
    Outcome o = select("*.kor", "Down F2");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(key_code, KEY_F2);
    EXPECT_EQ(o.path, "*.KOR");
    expect_screen_restored();
    // At the delete question F2 ends the question and the dialog; the current key is Del.
    o = select("*.kor", "Del F2");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(key_code, KEY_DEL);
    EXPECT_EQ(command_key, 1);
    EXPECT_TRUE(exists("A.KOR"));
    expect_screen_restored();
}

TEST_F(FileDialog, SlashTypedAsSeparatorListsAndDeletesInThatDirectory) {
    file("F1.KOR");
    directory("SUB");
    file("SUB/F1.KOR");
    file("SUB/G.KOR");
    select_until_keys_end("sub/*.kor", "Del Enter");
    EXPECT_EQ(top_row(), "C:\\SUB\\*.KOR");
    EXPECT_EQ(std::string(path_dir), "\\SUB\\");
    EXPECT_EQ(listed(), (Names{"G.KOR", ".."}));
    EXPECT_FALSE(exists("SUB/F1.KOR"));
    EXPECT_TRUE(exists("F1.KOR"));  // the file of the same name in the directory above stays
    // and a file chosen there comes back with its own directory
    Outcome o = select("sub/*.kor", "Enter");
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.path, "C:\\SUB\\G.KOR");
    // A further extension holding a separator does not list another directory's files.
    file("SUB/README");
    select_until_keys_end("SUB;/*", "");
    EXPECT_EQ(listed(), Names{"SUB"});
}

TEST_F(FileDialog, EscLeavesTheTextInCapitals) {
    file("A.KOR");
    directory("FONTS");
    Outcome o = select("c:\\fonts\\..\\*.kor;eng", "Esc");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.path, "C:\\FONTS\\..\\*.KOR;ENG");
    expect_screen_restored();
}

TEST_F(FileDialog, ErrorsEndTheCall) {
    // Nothing to list, and a drive with nothing behind it: the error is shown, 0 comes back.
    watch_centre_row();
    Outcome o = select("*.KOR", "Space");
    EXPECT_EQ(o.result, 0);
    EXPECT_TRUE(centre_showed(std::strerror(ENOENT)));
    expect_screen_restored();
    o = select("q:*.kor", "Space");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.path, "Q:*.KOR");
    EXPECT_TRUE(centre_showed(std::strerror(ENODEV)));
    expect_screen_restored();
}

TEST_F(FileDialog, SizeFieldsThatDoNotFitShowQuestionMarks) {
    file("HUGE.KOR", 0);
    ASSERT_EQ(truncate(dir_.file("HUGE.KOR").c_str(), off_t(32767) * 1024), 0);
    file("LARGE.KOR", 0);
    ASSERT_EQ(truncate(dir_.file("LARGE.KOR").c_str(), off_t(20000) * 1024), 0);
    select_until_keys_end("*.KOR", "");
    EXPECT_EQ(list_row_text(0), file_row("HUGE.KOR", "?????? "));
    EXPECT_EQ(list_row_text(1), file_row("LARGE.KOR", "20001K "));
}

TEST_F(FileDialog, OverlongTextsAreCutOrRefused) {
    // Far more than fits: the name is cut as DOS cuts it, the extensions to three characters.
    file("ABCDEFGH.KOR");
    Outcome o = select("abcdefghijklmnop.korean", "");
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.path, "C:\\ABCDEFGH.KOR");
    // Many extensions: the top row is shortened and cut to 79 characters.
    std::string typed = "*.KOR";
    for (int i = 0; i < 25; ++i) typed += ";E" + std::to_string(10 + i);
    typed.resize(79);
    select_until_keys_end(typed, "");
    std::string top = top_row();
    EXPECT_EQ(top.substr(0, 8), "C:\\*.KOR");
    EXPECT_EQ(top.size(), 79u);
    EXPECT_EQ(top.substr(72), ";E26;..") << top;  // ";..." after 75 characters, then the cut
    // A directory part longer than its buffer is refused with an error, not cut.
    std::string deep = "\\" + std::string(8, 'D');
    while (deep.size() < 70) deep += "\\" + std::string(8, 'D');
    restart();
    watch_centre_row();
    o = select(deep + "\\*.KOR", "Space");
    EXPECT_EQ(o.result, 0);
    EXPECT_TRUE(centre_showed(std::strerror(ENAMETOOLONG)));
    expect_screen_restored();
}

}  // namespace
