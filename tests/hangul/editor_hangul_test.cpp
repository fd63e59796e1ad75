// The Hangul editor with the two-set automaton: syllables shown while they are composed,
// inserted when finished, the input-mode switch, and the last position of the line.
#include "hangul/editor_fixture.h"

#include "driver/headless/headless.h"
#include "keyboard/keys.h"
#include "screen/attr_stack.h"
#include "symbols/symbol_picker.h"

namespace {

constexpr uint16_t TEXT_COL = 19, TEXT_ROW = 14;

// The two bytes of a code in the order of syllable_code, as text.
std::string code_text(uint16_t code) { return std::string{char(code & 0xFF), char(code >> 8)}; }

}  // namespace

TEST_F(EditorTest, TypedSyllablesAreInserted) {
    struct Case {
        const char* initial;
        const char* keys;
        const char* result;
    } cases[] = {
        {"", "g k s Enter", "한"},
        {"", "g k s r m f Enter", "한글"},
        {"abc", "g k s Enter", "한"},                     // the first jamo replaces the initial text
        {"abc", "Right g k s Enter", "abc한"},
        {"abc", "Home g k Right Enter", "하abc"},         // a key that is no jamo finishes the syllable
        {"", "g k s Shift-Space a b Enter", "한ab"},       // Shift-Space finishes it and switches
        {"", "g k s Space Space Enter", "한  "},
        {"", "r k Backspace Backspace Backspace Enter", ""},
        {"ab", "Right r Backspace Enter", "ab"},           // the only jamo removed: nothing inserted
        {"", "g k s k Enter", "하나"},
        {"", "r k s k e k f k a k q k t k Enter", "가나다라마바"},  // seven syllables, max 12
        {"", "g k s F9 Shift-Space x Enter", "한x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.initial + "' " + c.keys);
        hangul_mode = 1;
        EditOutcome out = edit(Editor::hangul, c.initial, c.keys, 12);
        EXPECT_EQ(out.result, 1);
        EXPECT_EQ(johab_to_utf8(out.text), c.result);
        EXPECT_EQ(hangul_mode, 1);
        EXPECT_EQ(attr_stack_top, 0);
    }
}

// A space typed after a syllable finishes it and is typed behind it, on either layout, also
// next to Backspace and symbols from the picker; spaces before the cursor stay at Enter.
TEST_F(EditorTest, SpacesBetweenSyllablesOnBothLayouts) {
    struct Case {
        uint16_t layout;
        const char* keys;
        const char* result;
    } cases[] = {
        {3, "m f s Space k g w Enter", "한 글"},
        {3, "k f Space Space h f Enter", "가  나"},
        {3, "m f s Space Enter", "한 "},
        {3, "m f Space Backspace Space u f Enter", "하 다"},
        {3, "m f s Space Backspace Enter", "한"},
        {3, "k f x Space w x Space Enter", "각 ㄺ "},
        {3, "k f Space F4 PgDn Right Right Enter Space h f Enter", "가 、 나"},
        {3, "k f F4 PgDn Right Right Enter Space Enter", "가、 "},
        {2, "g k s Space r m f Enter", "한 글"},
        {2, "r k Space Space s k Enter", "가  나"},
        {2, "g k s k Space Enter", "하나 "},
        {2, "g k s Space Backspace Space e k Enter", "한 다"},
        {2, "r k Space F4 PgDn Right Right Enter Space s k Enter", "가 、 나"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.layout) + ": " + c.keys);
        keyboard_layout = c.layout;
        hangul_mode = 1;
        symbol_picker_reset();
        EditOutcome out = edit(Editor::hangul, "", c.keys, 12);
        EXPECT_EQ(out.result, 1);
        EXPECT_EQ(johab_to_utf8(out.text), c.result);
        EXPECT_EQ(hangul_mode, 1);
    }
}

// While a syllable is composed it is shown at the cursor, with the text behind the cursor
// moved two cells right on the screen; the line itself has not changed.
TEST_F(EditorTest, ComposingPreview) {
    hangul_mode = 1;
    edit_until_keys_end(Editor::hangul, "abcd", "Home Right Right g");
    EXPECT_EQ(input_state, COMPOSE_BEGIN);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(line_buf), 6), "abcd  ");
    expect_row(TEXT_COL, TEXT_ROW, "ab" + code_text(syllable_code) + "cd  ");
    EXPECT_EQ(johab_to_utf8(code_text(syllable_code)), "ㅎ");

    edit_until_keys_end(Editor::hangul, "abcd", "Home Right Right g k s");
    EXPECT_EQ(input_state, COMPOSE_CONTINUE);
    expect_row(TEXT_COL, TEXT_ROW, "ab" + utf8_to_johab("한") + "cd  ");
    EXPECT_EQ(cursor_pos(), 2);
    EXPECT_EQ(line_kind[2], KIND_SINGLE);
}

// The preview never shows a two-byte character by halves in the last cell.
TEST_F(EditorTest, ComposingPreviewAtTheRightEdge) {
    hangul_mode = 1;
    std::string text = "a" + std::string(38, 'b') + utf8_to_johab("가") + "cc";
    edit_until_keys_end(Editor::hangul, text, "Home Right g");
    // b at positions 1-38, the syllable at 39-40: shown from cell 41, where it does not fit.
    expect_row(TEXT_COL, TEXT_ROW, "a" + code_text(syllable_code) + std::string(38, 'b') + " ");
}

// The first jamo typed in the last cell scrolls the view one cell left to make room.
TEST_F(EditorTest, FirstJamoInTheLastCellScrolls) {
    hangul_mode = 1;
    std::string text(41, 'a');
    edit_until_keys_end(Editor::hangul, text, "Left Right g");
    EXPECT_EQ(scroll_offset, 1);
    EXPECT_EQ(cursor_cell, 40);
    EXPECT_EQ(cursor_pos(), 41);
    expect_row(TEXT_COL, TEXT_ROW, std::string(40, 'a') + code_text(syllable_code));
    EditOutcome out = edit(Editor::hangul, text, "Left Right g k s Enter", 60);
    EXPECT_EQ(johab_to_utf8(out.text), std::string(41, 'a') + "한");
}

TEST_F(EditorTest, ShiftSpaceSwitchesAtOnceAndIsRestored) {
    hangul_mode = 0;
    EditOutcome out = edit(Editor::hangul, "", "g Shift-Space g k s Shift-Space g Enter");
    EXPECT_EQ(johab_to_utf8(out.text), "g한g");
    EXPECT_EQ(hangul_mode, 0);
    hangul_mode = 1;
    out = edit(Editor::hangul, "", "Shift-Space g Enter");
    EXPECT_EQ(out.text, "g");
    EXPECT_EQ(hangul_mode, 1);
}

// A syllable cannot begin at position 255: the jamo is refused with a beep and nothing is
// written beyond the line.
TEST_F(EditorTest, NoSyllableAtTheLastPosition) {
    std::string text(255, 'a');
    edit_until_keys_end(Editor::hangul, text, "End x Shift-Space g k");
    EXPECT_EQ(hangul_mode, 1);
    EXPECT_EQ(cursor_pos(), 255);
    EXPECT_EQ(line_buf[255], 'x');
    EXPECT_EQ(line_kind[255], KIND_SINGLE);
    EXPECT_EQ(headless_tone_log(), "5000/50 5000/50");
    // At 254 the syllable fits and stays under the cursor; Right cannot pass it.
    headless_reset();
    headless_set_script_end([] { throw KeyScriptEnded(); });
    hangul_mode = 0;
    edit_until_keys_end(Editor::hangul, text, "End Left Shift-Space g k s Right");
    EXPECT_EQ(line_kind[254], KIND_FIRST);
    EXPECT_EQ(johab_to_utf8(std::string(reinterpret_cast<char*>(line_buf) + 254, 2)), "한");
    EXPECT_EQ(cursor_pos(), 254);
    EXPECT_EQ(headless_tone_log(), "5000/50");
}
