// The two line editors on the headless screen: initial text, the view, ending an edit, the
// trim at the end, and the bounds of the 256-byte line.
#include "hangul/editor_fixture.h"

#include "keyboard/keys.h"
#include "screen/attr_stack.h"
#include "screen/windows.h"
#include "driver/headless/headless.h"

namespace {

constexpr uint16_t TEXT_COL = 19, TEXT_ROW = 14;  // the text area of a short prompt, 80 x 25
const Editor BOTH[] = {Editor::hangul, Editor::file};

const char* name(Editor e) { return e == Editor::hangul ? "edit_hangul_line" : "edit_file_name"; }

}  // namespace

TEST_F(EditorTest, PromptMatchesIconv) {
    EXPECT_EQ(NAME_PROMPT.c_str(), utf8_to_johab("사용하실 자형의 이름을 써주세요."));
}

// The first key of an edit: a typed character replaces the initial text, five keys only take
// the selection away, every other key edits the text in place.
TEST_F(EditorTest, FreshTextRules) {
    struct Case {
        const char* keys;
        const char* result;
    } cases[] = {
        {"x Enter", "x"},          {"Right x Enter", "abcx"}, {"Ctrl-D x Enter", "abcx"},
        {"Ctrl-F x Enter", "abcx"}, {"Ctrl-Right x Enter", "abcx"}, {"Space x Enter", "abcx"},
        {"Left x Enter", "abxc"},  {"Backspace x Enter", "abx"}, {"Home x Enter", "xabc"},
        {"Enter", "abc"},          {"Right Space x Enter", "abc x"},
    };
    for (Editor e : BOTH)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name(e)) + ": " + c.keys);
            EditOutcome out = edit(e, "abc", c.keys);
            EXPECT_EQ(out.result, 1);
            EXPECT_EQ(out.text, c.result);
        }
}

TEST_F(EditorTest, WindowAndSelectedInitialText) {
    edit_until_keys_end(Editor::hangul, "abc", "");
    EXPECT_EQ(view_left, TEXT_COL);
    EXPECT_EQ(view_right, 60);
    EXPECT_EQ(edit_row, 12);
    EXPECT_EQ(cursor_cell, 3);
    expect_row(TEXT_COL, TEXT_ROW, "abc   ", 3);
    expect_row(uint16_t(39 + 1 - (32 + 1) / 2), 13, NAME_PROMPT.c_str());
}

TEST_F(EditorTest, EmptyInitialTextShowsNoSelection) {
    for (Editor e : BOTH) {
        SCOPED_TRACE(name(e));
        edit_until_keys_end(e, "", "");
        EXPECT_EQ(cursor_cell, 0);
        EXPECT_EQ(scroll_offset, 0);
        expect_row(TEXT_COL, TEXT_ROW, std::string(42, ' '));
        reset_machine();
        start_test_screen();
    }
}

TEST_F(EditorTest, LongInitialTextStartsScrolledToItsEnd) {
    std::string text;
    for (int i = 0; i < 60; ++i) text += char('A' + i % 26);
    edit_until_keys_end(Editor::file, text, "");
    EXPECT_EQ(scroll_offset, 60 - 41);
    EXPECT_EQ(cursor_cell, 41);
    expect_row(TEXT_COL, TEXT_ROW, text.substr(19) + " ", 41);
}

// Esc and command keys leave the caller's buffer byte for byte, the input mode, the attribute,
// the attribute stack and the screen as they were.
TEST_F(EditorTest, CancelLeavesEverythingAsBefore) {
    struct Case {
        Editor editor;
        const char* keys;
        uint16_t key;
    } cases[] = {
        {Editor::hangul, "x y Shift-Space Esc", KEY_ESC}, {Editor::file, "x y Esc", KEY_ESC},
        {Editor::hangul, "Backspace Shift-Space F2", KEY_F2}, {Editor::file, "Ctrl-Y F2", KEY_F2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.editor)) + ": " + c.keys);
        hangul_mode = 0;
        drv_attribute = 0;
        put_text(2, 14, "under the window");
        std::vector<uint8_t> before = screen_copy();
        load_buffer("abc");
        char copy[BUFFER];
        std::memcpy(copy, buffer, BUFFER);
        type_keys(c.keys);
        EXPECT_EQ(call(c.editor, 12, NAME_PROMPT.c_str()), 0);
        EXPECT_EQ(key_code, c.key);
        EXPECT_EQ(std::memcmp(copy, buffer, BUFFER), 0);
        EXPECT_EQ(hangul_mode, 0);
        EXPECT_EQ(uint16_t(drv_attribute), 0);
        EXPECT_EQ(attr_stack_top, 0);
        EXPECT_EQ(window_area_used, 0);
        EXPECT_EQ(screen_copy(), before);
    }
}

TEST_F(EditorTest, ShiftSpaceSwitchesTheModeOnlyInsideTheHangulEditor) {
    edit_until_keys_end(Editor::hangul, "abc", "Right Shift-Space");
    EXPECT_EQ(hangul_mode, 1);
    reset_machine();
    start_test_screen();
    for (Editor e : BOTH) {
        SCOPED_TRACE(name(e));
        EditOutcome out = edit(e, "abc", "Right Shift-Space Enter");
        EXPECT_EQ(out.text, "abc");
        EXPECT_EQ(hangul_mode, 0);
    }
}

// Spaces typed before the cursor stay in a display name (up to max - 1 bytes), never in a
// file name; spaces behind the cursor never stay.
TEST_F(EditorTest, TrailingSpaces) {
    struct Case {
        Editor editor;
        const char* keys;
        uint16_t max;
        const char* result;
    } cases[] = {
        {Editor::hangul, "a b Space Space Space Enter", 12, "ab   "},
        {Editor::file, "a b Space Space Space Enter", 12, "ab"},
        {Editor::hangul, "a b Space Space Space Left Left Left Left Enter", 12, "ab"},
        {Editor::file, "a b Space Space Space Left Left Left Left Enter", 12, "ab"},
        {Editor::hangul, "a b Space Space Space Enter", 4, "ab "},
        {Editor::hangul, "a b c d e f Enter", 4, "abcd"},
        {Editor::file, "a b c d e f Enter", 4, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.editor)) + ": " + c.keys);
        EditOutcome out = edit(c.editor, "", c.keys, c.max);
        EXPECT_EQ(out.result, 1);
        EXPECT_EQ(out.text, c.result);
    }
}

// The cut at max never keeps half of a two-byte character.
TEST_F(EditorTest, CutAtMaxKeepsWholeCharacters) {
    struct Case {
        const char* initial;
        const char* result;
    } cases[] = {
        {"가나다라마바사", "가나다라마바"},
        {"abcdefghijk한", "abcdefghijk"},
        {"abcdefghij한", "abcdefghij한"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial);
        EditOutcome out = edit(Editor::hangul, utf8_to_johab(c.initial), "Enter", 12);
        EXPECT_EQ(out.result, 1);
        EXPECT_EQ(johab_to_utf8(out.text), c.result);
    }
}

// A name read from a library may hold a first byte followed by a space byte; the editor keeps
// the two as one character, so Enter must not trim that space as trailing and leave half a
// character at the end of the text.
TEST_F(EditorTest, SpaceThatSecondsAFirstByteIsNotTrimmed) {
    struct Case {
        std::string initial, keys, result;
    } cases[] = {
        {"ab\xB2 ", "Enter", "ab\xB2 "},
        {"ab\xB2   ", "Left Left Enter", "ab\xB2 "},
        {"aR\xB2 ", "End Backspace Enter", "a\xB2 "},
        {"aR\xB2 ", "End Backspace x y Enter", "axy\xB2 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial + " / " + c.keys);
        hangul_mode = 0;
        EditOutcome out = edit(Editor::hangul, c.initial, c.keys, 255);
        EXPECT_EQ(out.result, 1);
        EXPECT_EQ(out.text, c.result);
    }
}

// A two-byte character is drawn whole or, where an edge of the view cuts it, as a space; with
// the cursor on it in the last cell, the view scrolls to show it whole.
TEST_F(EditorTest, CharacterCutByTheViewShowsAsASpace) {
    auto repeat = [](const char* key, int n) {
        std::string keys;
        for (int i = 0; i < n; ++i) keys += std::string(key) + " ";
        return keys;
    };
    const std::string han = utf8_to_johab("한");
    struct Case {
        std::string text, keys;
        uint16_t pos, scroll;
        std::string shown;
    } cases[] = {
        {std::string(41, 'a') + han + "bc", "Home", 0, 0, std::string(41, 'a') + " "},
        {std::string(41, 'a') + han + "bc", "Home " + repeat("Right", 41), 41, 1, std::string(40, 'a') + han},
        {std::string(42, 'a') + han + std::string(40, 'b'), "Left Right", 84, 43, " " + std::string(40, 'b') + " "},
        {std::string(42, 'a') + han + std::string(40, 'b'), "Home End " + repeat("Left", 41), 42, 42,
         han + std::string(40, 'b')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        edit_until_keys_end(Editor::hangul, c.text, c.keys);
        EXPECT_EQ(cursor_pos(), c.pos);
        EXPECT_EQ(scroll_offset, c.scroll);
        expect_row(TEXT_COL, TEXT_ROW, c.shown);
    }
}

// An initial text whose last byte starts a two-byte character ends in half a character: the
// half is dropped, the cursor starts behind the whole characters, and Del there deletes
// nothing (it used to stand on the missing second byte, and Del at position 255 then moved
// -1 bytes).
TEST_F(EditorTest, HalfCharacterEndingTheInitialTextIsDropped) {
    const std::string han = utf8_to_johab("한");
    struct Case {
        std::string initial, keys, result;
        uint16_t cursor;
    } cases[] = {
        {std::string(254, 'a') + "\xB0", "Del Del Enter", std::string(254, 'a'), 254},
        {std::string(252, 'a') + han + "\xB0", "Del Left Del Enter", std::string(252, 'a'), 254},
        {"ab\xB0", "Del x Enter", "abx", 2},
        {"\xB0", "Del Del Enter", "", 0},
        {"ab" + han + "\xB0", "Enter", "ab" + han, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial.size());
        hangul_mode = 0;
        edit_until_keys_end(Editor::hangul, c.initial, "");
        EXPECT_EQ(cursor_pos(), c.cursor);
        EXPECT_NE(line_kind[cursor_pos()], KIND_SECOND);
        EXPECT_EQ(line_buf[c.cursor], ' ');
        EditOutcome out = edit(Editor::hangul, c.initial, c.keys, 255);
        EXPECT_EQ(out.result, 1);
        EXPECT_EQ(out.text, c.result);
    }
}

// Inserting into a full line pushes its last byte out; a first half left at position 255
// becomes a space.
TEST_F(EditorTest, FullLinePushesItsLastByteOut) {
    std::string text = std::string(254, 'a') + "b";
    edit_until_keys_end(Editor::file, text, "Home x");
    EXPECT_EQ(line_buf[255], 'b');
    edit_until_keys_end(Editor::file, text, "Home x y");
    EXPECT_EQ(line_buf[255], 'a');
    EXPECT_EQ(line_buf[1], 'y');

    text = std::string(253, 'a') + utf8_to_johab("한");
    edit_until_keys_end(Editor::hangul, text, "Home x");
    EXPECT_EQ(line_kind[254], KIND_FIRST);
    EXPECT_EQ(line_kind[255], KIND_SECOND);
    edit_until_keys_end(Editor::hangul, text, "Home x y");
    EXPECT_EQ(line_buf[254], 'a');
    EXPECT_EQ(line_buf[255], ' ');
    EXPECT_EQ(line_kind[255], KIND_SINGLE);
}

// The cursor never passes position 255; typing there overwrites the last byte.
TEST_F(EditorTest, LastPosition) {
    std::string text = std::string(255, 'a');
    edit_until_keys_end(Editor::file, text, "End x Right Right");
    EXPECT_EQ(cursor_pos(), 255);
    EXPECT_EQ(line_buf[255], 'x');
    EXPECT_EQ(line_buf[254], 'a');
    EXPECT_EQ(headless_tone_log(), "5000/50 5000/50");
    // End on a line whose last byte is not a space beeps and stays on position 255.
    edit_until_keys_end(Editor::file, text, "End x Home End");
    EXPECT_EQ(cursor_pos(), 255);
    EXPECT_EQ(headless_tone_log(), "5000/50 5000/50 5000/50");
}

// A two-byte symbol has no room at position 255: the picker does not open and the line stays.
TEST_F(EditorTest, NoSymbolAtTheLastPosition) {
    std::string text = std::string(255, 'a');
    edit_until_keys_end(Editor::hangul, text, "End x F4");
    EXPECT_EQ(cursor_pos(), 255);
    EXPECT_EQ(line_buf[255], 'x');
    EXPECT_EQ(window_area_used, 13 + (61 - 18 + 3) * (15 - 12 + 2) * 16);
    EXPECT_EQ(headless_tone_log(), "5000/50");
}

// A prompt too long for the window is cut so that the window and its shadow stay on screen.
TEST_F(EditorTest, LongPromptIsCutToTheScreen) {
    struct Case {
        std::string prompt;
        uint16_t left;
        size_t shown;
    } cases[] = {
        {std::string(36, 'p'), 19, 36},  {std::string(60, 'p'), 7, 60},
        {std::string(68, 'p'), 3, 68},   {std::string(70, 'p'), 3, 68},
        {std::string(74, 'p'), 3, 74},   {std::string(79, 'p'), 3, 74},
        {std::string(200, 'p'), 3, 74},  {std::string(73, 'p') + utf8_to_johab("가") + "pp", 3, 73},
        {"p" + utf8_to_johab("가") + std::string(70, 'p'), 3, 73},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt.size());
        edit_until_keys_end(Editor::file, "", "", c.prompt.c_str());
        EXPECT_EQ(view_left, c.left);
        EXPECT_EQ(view_right, 79 - c.left);
        EXPECT_LE(view_right + 3, 79);
        std::string shown = c.prompt.substr(0, c.shown);
        expect_row(uint16_t(40 - (shown.size() + 1) / 2), 13, shown);
        reset_machine();
        start_test_screen();
        fill_two_byte_fonts();
    }
}

TEST_F(EditorTest, AttributeStackBalancedAfterEachEdit) {
    for (Editor e : BOTH) {
        edit(e, "abc", "Left Backspace Enter");
        EXPECT_EQ(attr_stack_top, 0);
        EXPECT_EQ(window_area_used, 0);
    }
}

TEST(PadWithSpaces, PadsToLengthAndLeavesLongerStrings) {
    struct Case {
        const char* text;
        uint16_t n;
        const char* result;
    } cases[] = {{"ab", 5, "ab   "}, {"", 3, "   "}, {"abcdef", 3, "abcdef"}, {"abc", 3, "abc"}, {"", 0, ""}};
    for (const Case& c : cases) {
        char s[16] = {};
        std::strcpy(s, c.text);
        EXPECT_EQ(pad_with_spaces(s, c.n), s);
        EXPECT_STREQ(s, c.result);
    }
}
