// Keyboard macros inside the Hangul editor: keys typed in Hangul mode are recorded, and a
// playing macro feeds the automaton, on both layouts, so that a replayed edit gives the same
// text as the typed one.
#include "hangul/editor_fixture.h"

#include <sstream>

#include "keyboard/macros.h"
#include "symbols/symbol_picker.h"

namespace {

constexpr uint16_t SLOT_A = 10;

size_t token_count(const std::string& keys) {
    std::istringstream in(keys);
    size_t n = 0;
    for (std::string t; in >> t;) ++n;
    return n;
}

}  // namespace

TEST_F(EditorTest, HangulTypedWhileRecordingReplaysAsTyped) {
    struct Case {
        uint16_t layout;
        const char* keys;
        const char* text;
    } cases[] = {
        {3, "m f s k g w", "한글"},
        {3, "k f F", "갂"},                       // Shift chooses the final ㄲ
        {3, "j v f u f w x", "와닭"},             // a compound vowel, a pair of finals
        {3, "k f Q", "갚"},
        {3, "m f KP1 KP/ KP0 k f", "하1/0가"},     // the keypad's digits and slash are no jamo
        {3, "m f B j 8", "하!의"},                // Shift-B types '!'
        {3, "m f s Backspace x", "학"},
        {3, "m f s Shift-Space a b Shift-Space k f", "한ab가"},
        {3, "k f F4 PgDn Right Right Enter h f", "가、나"},
        {2, "g k s r m f", "한글"},
        {2, "R k E k", "까따"},
        {2, "g k s k Backspace Backspace", "하"},
        {2, "g k s Shift-Space a b Shift-Space r k", "한ab가"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.layout) + ": " + c.keys);
        keyboard_layout = c.layout;
        macros_reset();
        hangul_mode = 1;
        symbol_picker_reset();
        EditOutcome typed = edit(Editor::hangul, "", std::string(c.keys) + " Enter", 40);
        ASSERT_EQ(typed.result, 1);
        EXPECT_EQ(johab_to_utf8(typed.text), c.text);

        // Recording does not change what the keys do, and it keeps every one of them.
        hangul_mode = 1;
        symbol_picker_reset();
        EditOutcome recorded = edit(Editor::hangul, "", std::string("Shift-Ctrl-A ") + c.keys + " Shift-Ctrl-A Enter", 40);
        EXPECT_EQ(recorded.text, typed.text);
        EXPECT_EQ(macro_slots[SLOT_A].count, token_count(c.keys));

        // Played in a fresh edit, the macro types the same text; nothing is left waiting.
        hangul_mode = 1;
        symbol_picker_reset();
        EditOutcome played = edit(Editor::hangul, "", "Shift-Alt-A Enter", 40);
        EXPECT_EQ(played.result, 1);
        EXPECT_EQ(played.text, typed.text);
        EXPECT_EQ(macro_playing, 0);
        EXPECT_EQ(hangul_mode, 1);
    }
}

// A macro recorded in Hangul mode and played in English mode runs in Hangul mode and leaves
// English mode behind: its keys compose syllables, the keys typed after it do not. (A syllable
// still being composed when the playback ends is dropped as at any switch to English, so the
// macro finishes it with a space.)
TEST_F(EditorTest, MacroRecordedInHangulModeComposesWhenPlayedInEnglishMode) {
    for (uint16_t layout : {uint16_t(3), uint16_t(2)}) {
        SCOPED_TRACE(layout);
        keyboard_layout = layout;
        macros_reset();
        const char* keys = layout == 3 ? "m f s Space" : "g k s Space";
        hangul_mode = 1;
        edit(Editor::hangul, "", std::string("Shift-Ctrl-A ") + keys + " Shift-Ctrl-A Esc", 40);
        ASSERT_EQ(macro_slots[SLOT_A].count, 4);
        EXPECT_EQ(macro_slots[SLOT_A].mode, 1);
        hangul_mode = 0;
        EditOutcome played = edit(Editor::hangul, "", "Shift-Alt-A x Enter", 40);
        EXPECT_EQ(johab_to_utf8(played.text), "한 x");
        EXPECT_EQ(hangul_mode, 0);
    }
}
