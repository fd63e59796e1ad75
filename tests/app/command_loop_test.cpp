#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/command_loop.h"
#include "app/font_library.h"
#include "app/main_screen.h"
#include "app_screen.h"
#include "driver/headless/headless.h"
#include "keyboard/input_mode.h"
#include "platform/dos_files.h"
#include "screen/driver_calls.h"
#include "screen/text.h"
#include "screen/video_driver.h"
#include "screen/windows.h"
#include "support/iconv_johab.h"

namespace {

TEST(CommandLoopTexts, AgreeWithIconv) {
    ASSERT_EQ(COMMAND_LOOP_TEXT_COUNT, 12);
    for (uint16_t i = 0; i < COMMAND_LOOP_TEXT_COUNT; ++i)
        EXPECT_EQ(std::string(COMMAND_LOOP_TEXTS[i].johab), utf8_to_johab(COMMAND_LOOP_TEXTS[i].utf8)) << i;
}

TEST(FontFileName, KeepsNameAndExtensionOnly) {
    struct Case {
        const char* path;
        uint16_t result;
        const char* name;
    } cases[] = {
        {"C:\\FONTS\\MY.KOR", 1, "MY.KOR"},
        {"C:\\MYFONT.KOR", 1, "MYFONT.KOR"},
        {"D:ABC.ENG", 1, "ABC.ENG"},
        {"\\A B\\LONGNAME.ENG", 1, "LONGNAME.ENG"},
        {"C:\\FONTS\\", 0, ""},
        {"C:\\..", 0, ""},
        {"C:\\TOOLONGNAME.KORX", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        char out[13] = "garbage";
        EXPECT_EQ(font_file_name_of(c.path, out), c.result) << c.path;
        EXPECT_STREQ(out, c.name) << c.path;
    }
}

class CommandLoop : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        start_app_screen();
        draw_main_screen();
    }
    void TearDown() override { reset_machine(); }

    // Runs the loop on a key script; true when the loop returned (the user left), false when
    // the script ran out while the program waited for a key.
    bool run(const std::string& keys) {
        type_keys(keys);
        try {
            run_command_loop();
            return true;
        } catch (const KeyScriptEnded&) {
            return false;
        }
    }
    uint16_t selected() const { return selected_index(current_area); }
    TempDir dir;
};

TEST_F(CommandLoop, FirstPassShowsTheKoreanSelectionAndTheInformationRows) {
    fill_list(0, 2);
    EXPECT_FALSE(run(""));
    EXPECT_EQ(current_area, 0);
    EXPECT_EQ(keyboard_layout, 3);
    // The highlight inverts the picture of the selected row.
    auto c = cell(32, 2);
    for (int r = 0; r < 16; ++r) EXPECT_EQ(c[size_t(r)], uint8_t(~picture_byte(0, 0, r)));
    EXPECT_TRUE(shows_picture_cell(32, 3, 0, 1, 0));
    EXPECT_TRUE(shows_text(11, 20, "F0.KOR      ", 0));
    EXPECT_TRUE(shows_text(11, 21, "세벌식", 0));
    EXPECT_TRUE(shows_text(11, 22, "아름다운 한글", 0));
    EXPECT_TRUE(shows_text(11, 23, "abcdefghijklm", 0));
    EXPECT_STREQ(current_file_name, "F0.KOR");
}

TEST_F(CommandLoop, EmptyListRefusesMovesAndDeleteChangesNothing) {
    EXPECT_FALSE(run("Up PgUp Down PgDn Ctrl-E Ctrl-R Ctrl-X Ctrl-C Space"));
    EXPECT_EQ(beeps(), 9);
    EXPECT_EQ(selected(), 0);
    EXPECT_FALSE(run("Del Enter Ctrl-Y y Ctrl-G Esc"));
    EXPECT_EQ(font_list().count[0], 0);
    EXPECT_EQ(selected(), 0);
    // The selection is the free row on row 2: a blank list row, inverted.
    for (uint8_t b : cell(32, 2)) EXPECT_EQ(b, uint8_t(~blank_byte(1)));
    EXPECT_TRUE(cell_is_blank(32, 3, 1));
    EXPECT_STREQ(current_file_name, "");
}

TEST_F(CommandLoop, FullListWithSelectionOnTheLastSlot) {
    fill_list(0, 60);
    list_views[0] = {39, 20};
    EXPECT_FALSE(run("Down PgDn End"));
    EXPECT_EQ(beeps(), 2);
    EXPECT_EQ(selected(), 59);
    // Insert reports the full list; the script runs out while the message waits.
    EXPECT_FALSE(run("Ins"));
    ASSERT_FALSE(window_top.is_null());
    uint16_t n = uint16_t(utf8_to_johab("자형 목록이 꽉찼습니다. 필요 없는 것을 지운 후 실행해 주세요.").size());
    EXPECT_TRUE(shows_text(uint16_t(center_col + 1 - (n + 1) / 2), center_row,
                           "자형 목록이 꽉찼습니다. 필요 없는 것을 지운 후 실행해 주세요.", 1));
    EXPECT_EQ(font_list().count[0], 60);
}

TEST_F(CommandLoop, PageDownFromFiftyFiveOfAFullListSelectsTheLastSlot) {
    fill_list(0, 60);
    list_views[0] = {35, 20};
    EXPECT_FALSE(run("PgDn"));
    EXPECT_EQ(selected(), 59);
    EXPECT_EQ(list_views[0].top, 39);
    EXPECT_EQ(beeps(), 0);
    EXPECT_FALSE(run("Home PgUp"));
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(beeps(), 1);
}

TEST_F(CommandLoop, MovesAndPagesOnAShortList) {
    fill_list(0, 5);
    EXPECT_FALSE(run("Down Down Space"));
    EXPECT_EQ(selected(), 3);
    EXPECT_FALSE(run("PgDn"));
    EXPECT_EQ(selected(), 5);  // the free row after the last entry
    EXPECT_FALSE(run("Down"));
    EXPECT_EQ(beeps(), 1);
    EXPECT_FALSE(run("PgUp"));
    EXPECT_EQ(selected(), 0);
    EXPECT_FALSE(run("End Up Ctrl-E"));
    EXPECT_EQ(selected(), 3);
    EXPECT_STREQ(current_file_name, "F3.KOR");
    // On the free row the information row is blank, and the last name seen is kept.
    EXPECT_FALSE(run("End"));
    EXPECT_TRUE(shows_text(11, 20, "            ", 0));
    EXPECT_STREQ(current_file_name, "F3.KOR");
}

TEST_F(CommandLoop, DeletingTheLastEntryLeavesTheSelectionOnTheFreeRow) {
    fill_list(0, 3);
    EXPECT_FALSE(run("End Up Del Enter"));
    EXPECT_EQ(font_list().count[0], 2);
    EXPECT_EQ(selected(), 2);
    EXPECT_STREQ(font_list().names[0][1], "F1.KOR");
    EXPECT_EQ(font_list().names[0][2][0], 0);
    EXPECT_TRUE(cell_is_blank(33, 5, 1));
    EXPECT_TRUE(shows_text(41, 1, " 2", 1));
}

TEST_F(CommandLoop, DeleteQuestionAnswers) {
    struct Case {
        const char* keys;
        uint16_t count_after;
    } cases[] = {{"Del Enter", 2}, {"Del y", 2}, {"Ctrl-Y Y", 2}, {"Ctrl-G Ctrl-Y", 2}, {"Del n", 3},
                 {"Del Esc", 3}, {"Del Right Enter", 3}, {"Del F2", 3}};
    for (const Case& c : cases) {
        reset_machine();
        start_app_screen();
        fill_list(0, 3);
        EXPECT_FALSE(run(c.keys));
        EXPECT_EQ(font_list().count[0], c.count_after) << c.keys;
        EXPECT_STREQ(font_list().names[0][0], c.count_after == 2 ? "F1.KOR" : "F0.KOR") << c.keys;
        EXPECT_TRUE(window_top.is_null()) << c.keys;
    }
}

TEST_F(CommandLoop, ToggleLayout) {
    EXPECT_FALSE(run("Ctrl-K"));
    EXPECT_EQ(keyboard_layout, 2);
    EXPECT_TRUE(shows_text(11, 21, "두벌식", 0));
    EXPECT_FALSE(run("Ctrl-K Ctrl-K"));
    EXPECT_EQ(keyboard_layout, 3);
    EXPECT_TRUE(shows_text(11, 21, "세벌식", 0));
}

TEST_F(CommandLoop, LeaveOnlyOnYes) {
    struct Case {
        const char* keys;
        bool leaves;
    } cases[] = {{"Esc Esc", false}, {"Alt-X n", false}, {"Esc Enter", false}, {"Alt-X N", false},
                 {"Alt-X F2", false}, {"Alt-X y", true}, {"Esc Y", true}, {"Alt-X Left Enter", true},
                 {"Esc Esc Alt-X Ctrl-Y", true}};
    for (const Case& c : cases) {
        reset_machine();
        start_app_screen();
        EXPECT_EQ(run(c.keys), c.leaves) << c.keys;
        EXPECT_TRUE(window_top.is_null()) << c.keys;
    }
}

TEST_F(CommandLoop, SwitchingKeepsEachListsSelection) {
    fill_list(0, 5);
    fill_list(1, 4);
    EXPECT_FALSE(run("Down Down Tab Down Right"));
    EXPECT_EQ(current_area, 0);
    EXPECT_EQ(selected_index(0), 2);
    EXPECT_EQ(selected_index(1), 1);
    // Each run starts on the Korean list; every switch key leaves it.
    for (const char* key : {"Ctrl-A", "Ctrl-D", "Ctrl-F", "Ctrl-S", "Left", "Right", "Tab"}) {
        EXPECT_FALSE(run(key));
        EXPECT_EQ(current_area, 1) << key;
    }
    // On the English list the highlight sits on its own selection.
    EXPECT_FALSE(run("Tab Down"));
    auto c = cell(49, 4);
    for (int r = 0; r < 16; ++r) EXPECT_EQ(c[size_t(r)], uint8_t(~picture_byte(1, 2, r)));
    EXPECT_STREQ(current_file_name, "F2.ENG");
}

TEST_F(CommandLoop, SaveWritesTheLibrary) {
    fill_list(0, 2);
    fill_list(1, 1);
    EXPECT_FALSE(run("F2"));
    std::vector<uint8_t> file = dir.read("VEKFONT.LIB");
    ASSERT_EQ(file.size(), 24604u);
    EXPECT_EQ(file[0], 2);
    EXPECT_EQ(file[2], 1);
    EXPECT_TRUE(window_top.is_null());
}

TEST_F(CommandLoop, FailedSaveShowsTheErrorAndKeepsTheOldFile) {
    std::vector<uint8_t> old(24604, 0);
    old[0] = 1;
    old[23044] = 'A';
    dir.write("VEKFONT.LIB", old);
    load_font_library();
    fill_list(0, 2);
    dos_faults.write_budget = 10;
    EXPECT_FALSE(run("F2"));
    dos_faults.write_budget = -1;
    // The error box waits above the saving message.
    ASSERT_FALSE(window_top.is_null());
    std::string text = std::strerror(ENOSPC);
    uint16_t n = uint16_t(text.size());
    EXPECT_TRUE(shows_text(uint16_t(center_col + 1 - (n + 1) / 2), center_row, text, 1));
    EXPECT_EQ(dir.read("VEKFONT.LIB"), old);
    // A key closes the error and then the saving message; the loop goes on.
    reset_machine();
    start_app_screen();
    load_font_library();
    dos_faults.write_budget = 10;
    EXPECT_FALSE(run("F2 Enter"));
    dos_faults.write_budget = -1;
    EXPECT_TRUE(window_top.is_null());
    EXPECT_EQ(dir.read("VEKFONT.LIB"), old);
}

// The first save over a library that was not read keeps it, and its message says where.
TEST_F(CommandLoop, SaveOverAnUnreadLibrarySaysWhereItWasKept) {
    std::vector<uint8_t> old(24605, 3);
    dir.write("VEKFONT.LIB", old);
    dir.write("VEKFONT.BAK", {1});
    load_font_library();
    fill_list(0, 1);
    EXPECT_FALSE(run("F2"));
    std::string text = " 이전 목록은 VEKFONT.B01 에 남겨 두었습니다. ";
    uint16_t n = uint16_t(utf8_to_johab(text).size());
    EXPECT_TRUE(shows_text(uint16_t(center_col + 1 - (n + 1) / 2), center_row, text, 1));
    EXPECT_EQ(dir.read("VEKFONT.B01"), old);
    EXPECT_EQ(dir.read("VEKFONT.BAK"), std::vector<uint8_t>{1});
    EXPECT_EQ(dir.read("VEKFONT.LIB")[0], 1);
}

TEST_F(CommandLoop, EnterLoadsTheEntrysFont) {
    fill_list(1, 1);
    std::vector<uint8_t> font(4096);
    for (size_t i = 0; i < font.size(); ++i) font[i] = uint8_t(i * 5 + 3);
    dir.write("F0.ENG", font);
    EXPECT_FALSE(run("Tab Enter"));
    // The next pass draws the English sample in the font just loaded.
    auto a = cell(11, 23);
    for (int r = 0; r < 16; ++r) EXPECT_EQ(a[size_t(r)], uint8_t(font['a' * 16 + r] ^ blank_byte(0)));
    // An empty slot names no font: nothing changes.
    EXPECT_FALSE(run("Tab Down Enter"));
    EXPECT_EQ(cell(11, 23), a);
}

// Enter on an entry whose font is gone or is no font of its list shows the reason, and the
// font loaded before stays loaded.
TEST_F(CommandLoop, EnterOnAnEntryWhoseFontCannotBeLoadedShowsWhy) {
    auto bytes_of = [](FarPtr p, uint32_t size) { return std::vector<uint8_t>(far_bytes(p, size), far_bytes(p, size) + size); };
    auto loaded_korean = [&] { return bytes_of(video_driver.hangul_glyph_table, HANGUL_GLYPH_TABLE_SIZE); };
    auto loaded_english = [&] { return bytes_of(video_driver.english_font_buffer, ENGLISH_FONT_BUFFER_SIZE); };
    struct Case {
        const char* what;
        const char* keys;
        const char* file;  // written under the entry's name, or nothing
        size_t bytes;
        int error;
    };
    const Case cases[] = {
        {"Korean font missing", "Enter", nullptr, 0, ENOENT},
        {"Korean font cut short", "Enter", "F0.KOR", 1000, EINVAL},
        {"English font missing", "Tab Enter", nullptr, 0, ENOENT},
        {"English font of no font's length", "Tab Enter", "F0.ENG", 4097, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_machine();
        start_app_screen();
        draw_main_screen();
        fill_list(0, 1);
        fill_list(1, 1);
        if (c.file) dir.write(c.file, std::vector<uint8_t>(c.bytes, 0x55));
        const std::vector<uint8_t> korean = loaded_korean(), english = loaded_english();
        EXPECT_FALSE(run(c.keys));
        ASSERT_FALSE(window_top.is_null()) << "no message";
        std::string text = std::strerror(c.error);
        uint16_t n = uint16_t(text.size());
        EXPECT_TRUE(shows_text(uint16_t(center_col + 1 - (n + 1) / 2), center_row, text, 1)) << text;
        EXPECT_EQ(loaded_korean(), korean);
        EXPECT_EQ(loaded_english(), english);
        if (c.file) std::remove(dir.file(c.file).c_str());
    }
}

TEST_F(CommandLoop, RenameOfAnEntryWhoseFontIsMissingShowsTheError) {
    fill_list(0, 1);
    std::vector<uint8_t> picture(font_list().pictures[0][0], font_list().pictures[0][0] + 192);
    EXPECT_FALSE(run("F10"));
    ASSERT_FALSE(window_top.is_null());
    std::string text = std::strerror(ENOENT);
    uint16_t n = uint16_t(text.size());
    EXPECT_TRUE(shows_text(uint16_t(center_col + 1 - (n + 1) / 2), center_row, text, 1));
    EXPECT_EQ(std::vector<uint8_t>(font_list().pictures[0][0], font_list().pictures[0][0] + 192), picture);
}

TEST_F(CommandLoop, RenameOfAnEntryWhoseFontHasAWrongLengthShowsAFailure) {
    // The file opens and reads, so no system call fails; an earlier error must not show either.
    fill_list(0, 1);
    dir.write("F0.KOR", std::vector<uint8_t>(100, 0));
    dos_errno = ENOENT;
    EXPECT_FALSE(run("F10"));
    ASSERT_FALSE(window_top.is_null());
    std::string text = std::strerror(EINVAL);
    uint16_t n = uint16_t(text.size());
    EXPECT_TRUE(shows_text(uint16_t(center_col + 1 - (n + 1) / 2), center_row, text, 1));
}

TEST_F(CommandLoop, PictureOfTwelveCharactersFillsAllCells) {
    current_area = 1;
    make_picture(4, 6, "ABCDEFGHIJKL");
    uint8_t m = blank_byte(1);
    const uint8_t* p = font_list().pictures[1][4];
    for (int c = 0; c < 12; ++c)
        for (int r = 0; r < 16; ++r) ASSERT_EQ(p[c * 16 + r], uint8_t(test_glyph_row(uint8_t('A' + c), r) ^ m)) << c;
    // A shorter name leaves the rest of the picture blank.
    make_picture(5, 7, "XY");
    p = font_list().pictures[1][5];
    EXPECT_EQ(p[16], uint8_t(test_glyph_row('Y', 0) ^ m));
    for (int i = 32; i < 192; ++i) ASSERT_EQ(p[i], m) << i;
}

}  // namespace

namespace {

// Insert and Rename through the real file-name prompt, file selector and display-name editor.
class CommandLoopDialogs : public CommandLoop {
protected:
    void copy_font(const std::string& name, const std::string& to = "") {
        std::ifstream in(std::string(VEK_HOME_DIR) + "/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name << " is not built";
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        dir.write(to.empty() ? name : to, bytes);
    }
    // What put_text draws of a text now, cell by cell, with attribute 1 (on the bottom row).
    std::vector<std::array<uint8_t, 16>> drawn(const char* text) {
        drv_attribute = 1;
        drv_clear_region(0, last_row, last_col, last_row);
        put_text(0, last_row, text);
        std::vector<std::array<uint8_t, 16>> out;
        for (int c = 0; c < 12; ++c) out.push_back(cell(c, last_row));
        return out;
    }
    std::vector<std::array<uint8_t, 16>> picture_cells(uint16_t area, uint16_t slot) {
        std::vector<std::array<uint8_t, 16>> out;
        for (int c = 0; c < 12; ++c) {
            std::array<uint8_t, 16> a{};
            std::memcpy(a.data(), &font_list().pictures[area][slot][c * 16], 16);
            out.push_back(a);
        }
        return out;
    }
};

TEST_F(CommandLoopDialogs, InsertAtTheTopOfThreeEntries) {
    copy_font("FIXED.ENG");
    fill_list(1, 3);
    EXPECT_FALSE(run("Tab Ins Enter Enter Enter"));
    ASSERT_EQ(font_list().count[1], 4);
    EXPECT_STREQ(font_list().names[1][0], "FIXED.ENG");
    EXPECT_STREQ(font_list().names[1][1], "F0.ENG");
    EXPECT_STREQ(font_list().names[1][3], "F2.ENG");
    EXPECT_EQ(selected_index(1), 0);
    EXPECT_TRUE(window_top.is_null());
    // The old entries one row lower, the new picture on top: the file's name in its own font.
    for (uint16_t k = 0; k < 3; ++k) EXPECT_TRUE(shows_picture_cell(49, uint16_t(3 + k), 1, k, 0)) << k;
    EXPECT_TRUE(shows_text(58, 1, " 4", 1));
    EXPECT_EQ(picture_cells(1, 0), drawn("FIXED"));
    EXPECT_STREQ(current_file_name, "FIXED.ENG");
}

TEST_F(CommandLoopDialogs, InsertIntoAnEmptyKoreanListAppendsInHangulMode) {
    copy_font("UNIBDSL.KOR");
    EXPECT_FALSE(run("Ctrl-K Ins Enter Enter g k s Enter"));
    ASSERT_EQ(font_list().count[0], 1);
    EXPECT_STREQ(font_list().names[0][0], "UNIBDSL.KOR");
    EXPECT_EQ(hangul_mode, 1);
    EXPECT_EQ(picture_cells(0, 0), drawn(utf8_to_johab("한").c_str()));
}

// Twelve single-byte characters fill the picture's 12 cells exactly; the editor takes no 13th.
TEST_F(CommandLoopDialogs, TwelveCharacterNameFillsThePicture) {
    copy_font("TERMBOLD.ENG");
    EXPECT_FALSE(run("Tab Ins Enter Enter End \"12345\" Enter"));
    ASSERT_EQ(font_list().count[1], 1);
    EXPECT_EQ(picture_cells(1, 0), drawn("TERMBOLD1234"));
    std::array<uint8_t, 16> blank;
    blank.fill(blank_byte(1));
    for (const auto& c : picture_cells(1, 0)) EXPECT_NE(c, blank);
}

TEST_F(CommandLoopDialogs, CancelledStepsLeaveTheListsAlone) {
    copy_font("FIXED.ENG");
    fill_list(1, 2);
    std::vector<uint8_t> english_before(far_bytes(video_driver.english_font_buffer, 4096),
                                        far_bytes(video_driver.english_font_buffer, 4096) + 4096);
    for (const char* keys : {"Tab Ins Esc", "Tab Ins Enter Esc", "Tab Ins F2", "Tab Ins Enter Enter Esc"}) {
        EXPECT_FALSE(run(keys)) << keys;
        EXPECT_EQ(font_list().count[1], 2) << keys;
        EXPECT_STREQ(font_list().names[1][0], "F0.ENG") << keys;
        EXPECT_TRUE(window_top.is_null()) << keys;
        EXPECT_TRUE(shows_picture_cell(49, 3, 1, 1, 0)) << keys;
    }
    // The display name was cancelled after the font was loaded: it stays loaded.
    std::vector<uint8_t> english_after(far_bytes(video_driver.english_font_buffer, 4096),
                                       far_bytes(video_driver.english_font_buffer, 4096) + 4096);
    EXPECT_NE(english_after, english_before);
}

// A file chosen that is no font of its list (empty, cut short, of another kind's length, a text
// file) is refused with the reason, as F10 refuses it, and nothing is added.
TEST_F(CommandLoopDialogs, InsertOfAFileThatIsNoFontSaysWhy) {
    struct Case {
        const char* keys;
        const char* file;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"Ins Enter Enter", "EMPTY.KOR", {}},
        {"Ins Enter Enter", "CUT.KOR", std::vector<uint8_t>(12000, 0x55)},
        {"Ins Enter Enter", "ENGLISH.KOR", std::vector<uint8_t>(4096, 0)},
        {"Tab Ins Enter Enter", "TEXT.ENG", {'h', 'e', 'l', 'l', 'o', '\n'}},
        {"Tab Ins Enter Enter", "CUT.ENG", std::vector<uint8_t>(2047, 0)},
    };
    for (const Case& c : cases) {
        reset_machine();
        start_app_screen();
        draw_main_screen();
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().extension() == ".KOR" || e.path().extension() == ".ENG") std::filesystem::remove(e.path());
        dir.write(c.file, c.bytes);
        dos_errno = ENOENT;  // an earlier error must not show
        EXPECT_FALSE(run(c.keys)) << c.file;
        ASSERT_FALSE(window_top.is_null()) << c.file << ": no message";
        std::string text = std::strerror(EINVAL);
        uint16_t n = uint16_t(text.size());
        EXPECT_TRUE(shows_text(uint16_t(center_col + 1 - (n + 1) / 2), center_row, text, 1)) << c.file;
        EXPECT_EQ(font_list().count[0] + font_list().count[1], 0) << c.file;
    }
}

TEST_F(CommandLoopDialogs, FontOutsideTheCurrentDirectoryIsRefused) {
    std::filesystem::create_directory(dir.file("FONTS"));
    copy_font("FIXED.ENG", "FONTS/OTHER.ENG");
    EXPECT_FALSE(run("Tab Ins Enter Enter Enter"));
    ASSERT_FALSE(window_top.is_null());
    std::string text = "사용하실 자형은 '벡'이 들어있는 디렉토리에 있어야 합니다.";
    uint16_t n = uint16_t(utf8_to_johab(text).size());
    EXPECT_TRUE(shows_text(uint16_t(center_col + 1 - (n + 1) / 2), center_row, text, 1));
    EXPECT_EQ(font_list().count[1], 0);
}

// The font chosen is the font added: a file chosen in a subdirectory is refused even when the
// current directory holds a file of the same name, which is neither loaded nor added.
TEST_F(CommandLoopDialogs, SameNameInTheCurrentDirectoryIsNotTakenForTheChosenFont) {
    std::filesystem::create_directory(dir.file("FONTS"));
    copy_font("FIXED.ENG", "FONTS/OTHER.ENG");
    copy_font("TERMBOLD.ENG", "OTHER.ENG");
    std::vector<uint8_t> english_before(far_bytes(video_driver.english_font_buffer, 4096),
                                        far_bytes(video_driver.english_font_buffer, 4096) + 4096);
    EXPECT_FALSE(run("Tab Ins \"FONTS\\\\*.ENG\" Enter Enter"));
    ASSERT_FALSE(window_top.is_null());
    std::string text = "사용하실 자형은 '벡'이 들어있는 디렉토리에 있어야 합니다.";
    uint16_t n = uint16_t(utf8_to_johab(text).size());
    EXPECT_TRUE(shows_text(uint16_t(center_col + 1 - (n + 1) / 2), center_row, text, 1));
    EXPECT_EQ(font_list().count[1], 0);
    std::vector<uint8_t> english_after(far_bytes(video_driver.english_font_buffer, 4096),
                                       far_bytes(video_driver.english_font_buffer, 4096) + 4096);
    EXPECT_EQ(english_after, english_before);
    // The same file chosen in the current directory is added.
    reset_machine();
    start_app_screen();
    draw_main_screen();
    EXPECT_FALSE(run("Tab Ins Enter Enter Enter"));
    ASSERT_EQ(font_list().count[1], 1);
    EXPECT_STREQ(font_list().names[1][0], "OTHER.ENG");
}

// F10 on a font that cannot be loaded for lack of memory says so, not "Invalid argument".
TEST_F(CommandLoopDialogs, RenameWithoutMemoryForTheFontSaysSo) {
    copy_font("BATANG.KOR", "F0.KOR");
    fill_list(0, 1);
    uint32_t free_bytes = far_largest_free();
    ASSERT_GT(free_bytes, 29184u);
    far_alloc(free_bytes - 20000);  // the 29,184-byte work buffer no longer fits
    EXPECT_FALSE(run("F10"));
    std::string text = std::strerror(ENOMEM);
    uint16_t n = uint16_t(text.size());
    EXPECT_TRUE(shows_text(uint16_t(center_col + 1 - (n + 1) / 2), center_row, text, 1)) << text;
}

TEST_F(CommandLoopDialogs, RenameRedrawsThePictureInTheEntrysFont) {
    copy_font("FIXED.ENG");
    fill_list(1, 2);
    std::strcpy(font_list().names[1][1], "FIXED.ENG");
    EXPECT_FALSE(run("Tab Down F10 \"ab\" Enter"));
    EXPECT_EQ(font_list().count[1], 2);
    EXPECT_STREQ(font_list().names[1][1], "FIXED.ENG");
    EXPECT_EQ(picture_cells(1, 1), drawn("ab"));
    // The row already shows the new picture (under the highlight of the next pass).
    auto c = cell(49, 3);
    for (int r = 0; r < 16; ++r) EXPECT_EQ(uint8_t(~c[size_t(r)]), font_list().pictures[1][1][r]);
    // Slot 0 keeps its picture.
    EXPECT_TRUE(shows_picture_cell(49, 2, 1, 0, 0));
}

}  // namespace
