// Message boxes, the bottom-line prompt and the yes/no question on the headless screen, with
// keys from key scripts.
#include <cstring>

#include "keyboard/keys.h"
#include "platform/dos_files.h"
#include "screen/attr_stack.h"
#include "screen/driver_calls.h"
#include "screen/messages.h"
#include "screen/text.h"
#include "screen/video_driver.h"
#include "screen/windows.h"
#include "screen_fixture.h"
#include "support/iconv_johab.h"

namespace {

// The prompt and the yes/no buttons contain Hangul, so each test also needs the Hangul glyph table
// filled, after the base class has set up the screen.
class Messages : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        fill_hangul_table();
    }
};

// Pixel rows of the text rows first ... last of a screen copy.
std::vector<uint8_t> rows_of(const std::vector<uint8_t>& copy, int first, int last) {
    // A text row is 16 pixel rows of one byte per column, 1280 bytes on an 80-column screen. The
    // end iterator uses last + 1, so the row named last is included.
    size_t per_row = size_t(screen().columns()) * 16;
    return {copy.begin() + long(per_row * size_t(first)), copy.begin() + long(per_row * size_t(last + 1))};
}

// Attribute 1 draws a glyph with all its bits flipped, so each of the 16 rows must be the
// complement of the font's row.
bool is_inverse_glyph(int col, int row, uint8_t code) {
    auto c = cell(col, row);
    for (int r = 0; r < 16; ++r)
        if (c[size_t(r)] != uint8_t(~test_glyph_row(code, r))) return false;
    return true;
}

TEST(MessageTexts, FixedTextsAreJohab) {
    EXPECT_EQ(std::string(ANY_KEY_PROMPT.c_str()), utf8_to_johab("아무 글쇠나 눌러 주세요."));
    EXPECT_EQ(std::string(YES_NO_BUTTONS.c_str()), utf8_to_johab("예      아니요"));
    // Two bytes for the first word, six spaces and six bytes for the second. Centred, the text
    // covers columns 33 to 46, which the highlight checks below depend on.
    EXPECT_EQ(YES_NO_BUTTONS.size(), 14u);
}

TEST_F(Messages, BoxHalfWidths) {
    // The column and row numbers in this test hold only for this centre, so another screen size
    // stops it here.
    ASSERT_EQ(center_col, 39);
    ASSERT_EQ(center_row, 12);
    struct Case {
        uint16_t bytes, half;
    };
    // The half width is the byte count halved and rounded up, but at least 20: 39 and 40 bytes
    // both give 20, 41 gives 21. These lengths sit on both sides of that step.
    for (Case c : {Case{10, 20}, Case{39, 20}, Case{40, 20}, Case{41, 21}, Case{50, 25}}) {
        auto before = screen_copy();
        std::string text(c.bytes, 'x');
        drv_attribute = 1;
        EXPECT_EQ(open_message_window(text.c_str()), 1);
        EXPECT_EQ(uint16_t(drv_attribute), 0);
        WindowRecord r = read_window_record(window_top);
        EXPECT_EQ(r.left, 39 - c.half) << c.bytes;
        EXPECT_EQ(r.right, 39 + c.half + 1) << c.bytes;
        EXPECT_EQ(r.top, 11);
        EXPECT_EQ(r.bottom, 13);
        // The area grows by 13 bytes plus an image two columns wider and one row taller than the
        // frame. For half width 20 that is 13 + 44 * 4 * 16 = 2829.
        EXPECT_EQ(window_area_used, 13 + (2 * c.half + 4) * 4 * 16) << c.bytes;
        // The text on the centre row, drawn with attribute 1.
        uint16_t start = uint16_t(40 - (c.bytes + 1) / 2);
        for (uint16_t col = start; col < start + c.bytes; ++col) EXPECT_TRUE(is_inverse_glyph(col, 12, 'x')) << col;
        // Beside the text the inside is blank, unless the text reaches the frame.
        if (start - 1 > r.left) {
            EXPECT_TRUE(cell_is(start - 1, 12, 0xFF)) << c.bytes;
        }
        // An odd length leaves its spare cell on the right: 39 bytes fill columns 20 to 58, and
        // column 59 stays blank before the frame at 60. With 40 bytes the text touches the frame
        // on both sides and nothing is checked.
        if (start + c.bytes < r.right) {
            EXPECT_TRUE(cell_is(start + c.bytes, 12, 0xFF)) << c.bytes;
        }
        close_window();
        EXPECT_EQ(screen_copy(), before);
    }
    // A 10-byte message: frame columns 19 ... 60.
    open_message_window("0123456789");
    EXPECT_EQ(read_window_record(window_top).left, 19);
    EXPECT_EQ(read_window_record(window_top).right, 60);
    close_window();
}

TEST_F(Messages, LineFeedAtTheEndIsNotShown) {
    auto before = screen_copy();
    // Nine and ten bytes both give half width 20 and start column 35, so the two screens can be
    // compared whole even though the line feed counts in the box width.
    open_message_window("Disk full");
    auto without = screen_copy();
    close_window();
    open_message_window("Disk full\n");
    EXPECT_EQ(screen_copy(), without);
    close_window();
    EXPECT_EQ(screen_copy(), before);
}

TEST_F(Messages, ShowMessageWaitsUnderTheBoxAndGivesTheScreenBack) {
    auto before = screen_copy();
    open_message_window("Saved.");
    auto box = screen_copy();
    close_window();

    // The expected bottom row: the prompt centred on a cleared row, attribute 0.
    drv_clear_region(0, 24, 79, 24);
    // Same centring rule as in the boxes: the prompt's 24 bytes start at column 40 - 12 = 28.
    put_text(uint16_t(40 - (ANY_KEY_PROMPT.size() + 1) / 2), 24, ANY_KEY_PROMPT.c_str());
    auto prompt_row = rows_of(screen_copy(), 24, 24);
    set_screen(before);

    std::vector<std::vector<uint8_t>> seen;
    // The box is gone once show_message returns, so the hook copies the screen while the key is
    // being waited for. One copy in seen means one wait.
    KeyWaitHook hook([&] { seen.push_back(screen_copy()); });
    type_keys("a");
    drv_attribute = 1;
    EXPECT_EQ(show_message("Saved."), 1);
    EXPECT_EQ(uint16_t(drv_attribute), 0);
    EXPECT_EQ(key_code, 'a');
    ASSERT_EQ(seen.size(), 1u);
    // The reference box was drawn without a prompt, so the rows above the bottom line and the
    // bottom line itself are compared with separate references.
    EXPECT_EQ(rows_of(seen[0], 0, 23), rows_of(box, 0, 23));
    EXPECT_EQ(rows_of(seen[0], 24, 24), prompt_row);
    EXPECT_EQ(screen_copy(), before);
    EXPECT_EQ(window_area_used, 0);
}

TEST_F(Messages, ShowErrorShowsTheRuntimeTextWithoutItsLineFeed) {
    ASSERT_STREQ(dos_error_text(2), "No such file or directory");
    auto before = screen_copy();
    open_message_window("No such file or directory");
    auto box = screen_copy();
    close_window();

    std::vector<uint8_t> seen;
    KeyWaitHook hook([&] { seen = screen_copy(); });
    type_keys("Esc");
    // show_error takes no argument; the text it shows is chosen by dos_errno, which must therefore
    // be set before the call.
    dos_errno = 2;
    show_error();
    EXPECT_EQ(rows_of(seen, 0, 23), rows_of(box, 0, 23));
    EXPECT_EQ(screen_copy(), before);
    EXPECT_EQ(uint16_t(drv_attribute), 0);
}

TEST_F(Messages, PromptBottomLine) {
    struct Case {
        const char* script;
        uint16_t result, key;
    };
    // The result repeats command_key: 0 for a plain character or Enter, 1 for F2 and Alt-x.
    const Case cases[] = {{"a", 0, 'a'}, {"Enter", 0, KEY_ENTER}, {"F2", 1, KEY_F2}, {"Alt-x", 1, KEY_ALT_X}};
    for (const Case& c : cases) {
        // Under an open window whose image lies just below the space the row is parked in.
        auto before = screen_copy();
        open_window(10, 15, 70, 23);
        auto with_window = screen_copy();
        uint16_t used = window_area_used;
        drv_attribute = 1;
        type_keys(c.script);
        EXPECT_EQ(prompt_bottom_line("Press a key"), c.result) << c.script;
        EXPECT_EQ(key_code, c.key) << c.script;
        EXPECT_EQ(command_key, c.result);
        // Unlike show_message, which leaves the attribute at 0, the prompt gives the caller's
        // value back.
        EXPECT_EQ(uint16_t(drv_attribute), 1);
        EXPECT_EQ(window_area_used, used);
        EXPECT_EQ(screen_copy(), with_window) << c.script;
        drv_attribute = 0;
        close_window();
        // Closing the window redraws what its saved image holds, so this also fails if parking the
        // bottom row had overwritten that image.
        EXPECT_EQ(screen_copy(), before) << c.script;
    }
}

TEST_F(Messages, WaitAnyKeyModes) {
    auto before = screen_copy();
    std::vector<uint8_t> seen;
    KeyWaitHook hook([&] { seen = screen_copy(); });
    type_keys("F3");
    EXPECT_EQ(wait_any_key(0), KEY_F3);
    EXPECT_EQ(command_key, 1);
    EXPECT_NE(rows_of(seen, 24, 24), rows_of(before, 24, 24));  // the prompt was shown
    // Emptied so that a copy left from the first wait cannot stand in for the second.
    seen.clear();
    type_keys("F1");
    EXPECT_EQ(wait_any_key(1), KEY_F1);
    // F1 does not count as a command key here, while F3 above does.
    EXPECT_EQ(command_key, 0);
    EXPECT_EQ(seen, before);  // no prompt
    EXPECT_EQ(screen_copy(), before);
}

// Which button is highlighted: the inverted one has a cleared cell at its outer end.
char highlighted() {
    // Columns 31 and 47 lie just outside the button text, so they hold no glyph: 0xFF when plain,
    // 0x00 when inverted. Both or neither inverted gives '?', which matches no expected string.
    bool yes = cell_is(39 - 8, 12, 0x00) && cell_is(39 + 8, 12, 0xFF);
    bool no = cell_is(39 + 8, 12, 0x00) && cell_is(39 - 8, 12, 0xFF);
    return yes ? 'Y' : no ? 'N' : '?';
}

TEST_F(Messages, YesNoKeys) {
    struct Case {
        const char* script;
        uint16_t answer_before;
        uint16_t result, answer, key;
        const char* highlights;  // the highlighted button at each key read
    };
    // Space, the arrows, Ctrl-d and Ctrl-s each switch to the other button, whichever side it is
    // on. Y and N answer at once without Enter, and capitals arrive in lower case. Esc, Alt-x and
    // F2 return 0, yet the answer still follows the highlight: "Space F2" from 0 leaves 1. Other
    // keys change nothing but cost one more read, hence "YYY".
    const Case cases[] = {
        {"Enter", 1, 1, 1, KEY_ENTER, "Y"},
        {"Enter", 0, 1, 0, KEY_ENTER, "N"},
        {"Space Space Enter", 1, 1, 1, KEY_ENTER, "YNY"},
        {"Left Left Enter", 0, 1, 0, KEY_ENTER, "NYN"},
        {"Right Right Enter", 1, 1, 1, KEY_ENTER, "YNY"},
        {"Ctrl-d Ctrl-s Enter", 0, 1, 0, KEY_ENTER, "NYN"},
        {"Space Enter", 1, 1, 0, KEY_ENTER, "YN"},
        {"a F1 Enter", 1, 1, 1, KEY_ENTER, "YYY"},
        {"N", 1, 1, 0, 'n', "Y"},
        {"n", 1, 1, 0, 'n', "Y"},
        {"Ctrl-n", 1, 1, 0, KEY_CTRL_N, "Y"},
        {"y", 0, 1, 1, 'y', "N"},
        {"Y", 0, 1, 1, 'y', "N"},
        {"Ctrl-y", 0, 1, 1, KEY_CTRL_Y, "N"},
        {"Esc", 1, 0, 1, KEY_ESC, "Y"},
        {"Space Esc", 1, 0, 0, KEY_ESC, "YN"},
        {"Alt-x", 0, 0, 0, KEY_ALT_X, "N"},
        {"Space F2", 0, 0, 1, KEY_F2, "NY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " from " + std::to_string(c.answer_before));
        auto before = screen_copy();
        std::string highlights;
        KeyWaitHook hook([&] { highlights += highlighted(); });
        type_keys(c.script);
        uint16_t answer = c.answer_before;
        // A marker on the stack: the question must neither take it off nor leave an entry above
        // it. Popping it below also empties the stack for the next case.
        attr_push(7);
        drv_attribute = 0;
        EXPECT_EQ(ask_yes_no("Delete the file?", &answer), c.result);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(key_code, c.key);
        EXPECT_EQ(highlights, c.highlights);
        EXPECT_EQ(attr_stack_top, 1);
        EXPECT_EQ(attr_pop(), 7);
        EXPECT_EQ(uint16_t(drv_attribute), 0);
        EXPECT_EQ(window_area_used, 0);
        EXPECT_EQ(screen_copy(), before);
    }
}

TEST_F(Messages, YesNoGeometryAndCallersAttribute) {
    // The box as the question draws it, made by hand from the same pieces.
    auto before = screen_copy();
    std::string question(50, 'q');
    drv_attribute = 1;
    // Fifty bytes give half width 25, so columns 14 to 65. The box has one row more than a message
    // box, for the buttons.
    open_window(39 - 25, 10, 39 + 25 + 1, 13);
    std::string q = question, b = YES_NO_BUTTONS.c_str();
    put_text_centered(11, q.data());
    put_text_centered(12, b.data());
    drv_attribute = 1;  // the caller's attribute comes back before the highlight
    // Columns 31 to 37 are the Yes button, highlighted at the first key read because the answer
    // passed in below is 1.
    drv_invert_region(39 - 8, 12, 39 - 2, 12);
    auto expected = screen_copy();
    uint16_t expected_used = window_area_used;
    EXPECT_EQ(expected_used, 13 + (2 * 25 + 4) * 5 * 16);
    close_window();
    ASSERT_EQ(screen_copy(), before);

    std::vector<uint8_t> seen;
    uint16_t used = 0;
    WindowRecord r;
    // Window record and area are read during the wait, since both are given back before ask_yes_no
    // returns.
    KeyWaitHook hook([&] {
        seen = screen_copy();
        used = window_area_used;
        r = read_window_record(window_top);
    });
    type_keys("Enter");
    uint16_t answer = 1;
    drv_attribute = 1;
    EXPECT_EQ(ask_yes_no(question.c_str(), &answer), 1);
    EXPECT_EQ(uint16_t(drv_attribute), 1);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(used, expected_used);
    EXPECT_EQ(r.left, 14);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 65);
    EXPECT_EQ(r.bottom, 13);
    EXPECT_EQ(screen_copy(), before);
}

}  // namespace

namespace {

// The line feed is cut from the shown text, but it counts in the width of the box: a 40-byte
// runtime text gets half width 21, as a 41-byte message does.
TEST_F(Messages, ErrorTextLineFeedCountsInTheBoxWidth) {
    const int error = 97;
    // Only a text of exactly 40 bytes shows the effect, because one more byte moves the half width
    // from 20 to 21. The wording comes from the runtime, so any other length skips the test.
    if (std::strlen(dos_error_text(error)) != 40) GTEST_SKIP() << "runtime text of another length";
    WindowRecord r;
    KeyWaitHook hook([&] { r = read_window_record(window_top); });
    type_keys("Enter");
    dos_errno = error;
    show_error();
    EXPECT_EQ(r.left, 39 - 21);
    EXPECT_EQ(r.right, 39 + 21 + 1);
}

}  // namespace
