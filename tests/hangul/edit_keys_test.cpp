// The editing keys in both editors: moves by character and word, deletion, clearing, the
// symbol picker and the conversion key.
#include "hangul/editor_fixture.h"

#include "driver/headless/headless.h"
#include "hangul/edit_keys.h"
#include "keyboard/keys.h"
#include "screen/windows.h"
#include "symbols/symbol_picker.h"

namespace {

const Editor BOTH[] = {Editor::hangul, Editor::file};

const char* name(Editor e) { return e == Editor::hangul ? "edit_hangul_line" : "edit_file_name"; }

}  // namespace

// Where the cursor ends after the keys (the first key is never one that keeps the selection).
TEST_F(EditorTest, CursorMoves) {
    struct Case {
        const char* text;
        const char* keys;
        uint16_t pos;
    } cases[] = {
        {"abc def", "Left Left", 5},
        {"abc def", "Left Left Ctrl-A", 4},
        {"abc def", "Left Left Ctrl-A Ctrl-A", 0},
        {"abc def", "Left Left Ctrl-Left Ctrl-Left", 0},
        {"abc def", "Home Ctrl-F", 4},
        {"abc def", "Home Ctrl-Right Ctrl-Right", 7},
        {"abc def", "Home Ctrl-F Ctrl-F Ctrl-F", 7},
        {"abc", "Home Ctrl-F", 3},
        {"abc.", "Home Ctrl-F", 255},
        {"a-b", "Home Ctrl-F", 2},
        {"abc", "Left Right Right Ctrl-F Ctrl-Right", 4},
        {"abc", "Home Left", 0},
        {"abc", "End", 3},
        {"   ", "Home End", 0},
        {"abc def", "Home Right Right End", 7},
        {"abc", "Home Ctrl-D Ctrl-D Ctrl-S", 1},
    };
    for (Editor e : BOTH)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name(e)) + ": '" + c.text + "' " + c.keys);
            edit_until_keys_end(e, c.text, c.keys);
            EXPECT_EQ(cursor_pos(), c.pos);
        }
}

// Two-byte characters are stepped over and deleted whole; their bytes count as word bytes.
TEST_F(EditorTest, TwoByteCharactersMoveAndGoAsAWhole) {
    struct Case {
        const char* text;
        const char* keys;
        uint16_t pos;
        const char* result;  // after Enter
    } cases[] = {
        {"a가b", "Home Right Right", 3, "a가b"},
        {"a가b", "Left Left", 1, "a가b"},
        {"a가b", "Left Backspace", 1, "ab"},
        {"a가b", "Home Right Del", 1, "ab"},
        {"a가b", "Home Right Ctrl-G", 1, "ab"},
        {"a가b", "Backspace Backspace", 1, "a"},
        {"가나 다", "Home Ctrl-F", 5, "가나 다"},
        {"가나 다", "Ctrl-A", 5, "가나 다"},
        {"가나 다", "Ctrl-A Ctrl-A", 0, "가나 다"},
        {"가", "Home Del Del", 0, ""},
        {"ab", "Home Backspace", 0, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.keys);
        edit_until_keys_end(Editor::hangul, utf8_to_johab(c.text), c.keys);
        EXPECT_EQ(cursor_pos(), c.pos);
        EditOutcome out = edit(Editor::hangul, utf8_to_johab(c.text), std::string(c.keys) + " Enter");
        EXPECT_EQ(johab_to_utf8(out.text), c.result);
    }
}

TEST_F(EditorTest, RefusedMovesBeep) {
    struct Case {
        const char* keys;
        size_t beeps;
    } cases[] = {{"Home Left", 1}, {"Home Ctrl-S", 1}, {"Home Backspace", 1}, {"Left Right", 0}, {"Home Left Left", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        headless_reset();
        headless_set_script_end([] { throw KeyScriptEnded(); });
        edit_until_keys_end(Editor::file, "abc", c.keys);
        std::string want;
        for (size_t i = 0; i < c.beeps; ++i) want += i ? " 5000/50" : "5000/50";
        EXPECT_EQ(headless_tone_log(), want);
    }
}

TEST_F(EditorTest, CtrlYEmptiesTheLine) {
    for (Editor e : BOTH) {
        SCOPED_TRACE(name(e));
        edit_until_keys_end(e, std::string(60, 'q'), "Ctrl-Y");
        EXPECT_EQ(cursor_pos(), 0);
        EXPECT_EQ(scroll_offset, 0);
        EXPECT_EQ(line_end(), 0);
        expect_row(19, 14, std::string(42, ' '));
        EXPECT_EQ(edit(e, "abc def", "Left Ctrl-Y z Enter").text, "z");
    }
}

// Alt-G and F4 open the picker only in the Hangul editor; the key that chose the symbol does
// not end the edit, and leaving the picker with Esc inserts nothing.
TEST_F(EditorTest, SymbolKeys) {
    struct Case {
        Editor editor;
        const char* keys;
        const char* result;  // UTF-8 (the symbols through iconv)
    } cases[] = {
        {Editor::file, "Alt-G F4 Enter", "abc"},
        {Editor::hangul, "F4 Esc Enter", "abc"},
        {Editor::hangul, "Right F4 PgDn Right Right Enter Enter", "abc、"},
        {Editor::hangul, "Home Alt-G PgDn Right Right Enter x Enter", "、xabc"},
        {Editor::hangul, "Right F4 PgDn Right Right Enter F4 Right Enter Enter", "abc、。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.editor)) + ": " + c.keys);
        symbol_picker_reset();
        EditOutcome out = edit(c.editor, "abc", c.keys);
        EXPECT_EQ(out.result, 1);
        EXPECT_EQ(johab_to_utf8(out.text), c.result);
        EXPECT_EQ(window_area_used, 0);
    }
}

// Page 0 of the picker names the system's own glyphs, which have no Unicode counterpart.
TEST_F(EditorTest, OwnGlyphFromThePicker) {
    EditOutcome out = edit(Editor::hangul, "abc", "Alt-G Enter Enter");
    EXPECT_EQ(out.text, "abc\xD4\x80");
}

// A command key inside the picker cancels the picker and the edit with it.
TEST_F(EditorTest, CommandKeyInThePickerCancelsTheEdit) {
    load_buffer("abc");
    type_keys("x F4 PgDn F2");
    EXPECT_EQ(edit_hangul_line(NAME_PROMPT.c_str(), buffer, 12), 0);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(window_area_used, 0);
}

// F9 hands a two-byte character to the conversion hook, which lets the cursor pass it.
TEST_F(EditorTest, ConversionKey) {
    struct Case {
        const char* text;
        const char* keys;
        uint16_t pos;
    } cases[] = {{"가나", "Home F9", 2}, {"가나", "Home F9 F9", 4}, {"ab", "Home F9", 0}, {"a가", "Home F9", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.keys);
        edit_until_keys_end(Editor::hangul, utf8_to_johab(c.text), c.keys);
        EXPECT_EQ(cursor_pos(), c.pos);
        EXPECT_EQ(uint16_t(drv_attribute), 1);
    }
    EXPECT_EQ(edit(Editor::hangul, utf8_to_johab("가나"), "Home F9 Enter").text, utf8_to_johab("가나"));
}

TEST_F(EditorTest, LineEndAndBlankRest) {
    edit_until_keys_end(Editor::file, "ab cd", "Home");
    EXPECT_EQ(line_end(), 5);
    EXPECT_EQ(rest_is_blank(5), 1);
    EXPECT_EQ(rest_is_blank(4), 0);
    line_buf[255] = 'z';
    EXPECT_EQ(rest_is_blank(5), 1);  // the last position is not examined
    EXPECT_EQ(line_end(), 256);
}
