// The attribute stack's limits and the blinking-cursor waits, with a tick count the test
// drives: each look at the empty key buffer is one timer tick.
#include <functional>

#include "keyboard/keys.h"
#include "screen/attr_stack.h"
#include "screen/cursors.h"
#include "screen/driver_calls.h"
#include "screen/messages.h"
#include "screen_fixture.h"

namespace {

TEST(AttrStack, PushesAndPopsWithinFiftyEntries) {
    attr_stack_reset();
    EXPECT_EQ(attr_pop(), 0);  // empty: refused
    EXPECT_EQ(attr_stack_top, 0);
    for (uint16_t i = 0; i < ATTR_STACK_SIZE; ++i) ASSERT_EQ(attr_push(uint16_t(100 + i)), 1);
    EXPECT_EQ(attr_stack_top, 50);
    EXPECT_EQ(attr_push(999), 0);  // full: refused, nothing overwritten
    EXPECT_EQ(attr_stack_top, 50);
    for (int i = ATTR_STACK_SIZE - 1; i >= 0; --i) ASSERT_EQ(attr_pop(), 100 + i);
    EXPECT_EQ(attr_stack_top, 0);
    EXPECT_EQ(attr_pop(), 0);
    EXPECT_EQ(attr_stack_top, 0);
}

uint32_t ticks_now = 0;
uint32_t test_ticks() { return ticks_now; }

// A key source on the test's clock: every wait for input is one tick; the key arrives at the
// given wait. The hook sees the screen at every wait.
class TickedKeys : public BiosInputSource {
public:
    TickedKeys(uint32_t key_at_wait, uint16_t word, std::function<void()> hook)
        : key_at_(key_at_wait), word_(word), hook_(std::move(hook)), inner_(bios_input_source()) {
        bios_set_input_source(this);
        bios_set_tick_override(test_ticks);
    }
    ~TickedKeys() override {
        bios_set_input_source(inner_);
        bios_set_tick_override(nullptr);
    }
    void wait_for_input() override {
        if (hook_) hook_();
        ++ticks_now;
        if (++waits_ == key_at_) bios_key_push(word_);
    }
    uint32_t waits() const { return waits_; }

private:
    uint32_t key_at_, waits_ = 0;
    uint16_t word_;
    std::function<void()> hook_;
    BiosInputSource* inner_;
};

struct Wait {
    const char* name;
    void (*wait)(uint16_t, uint16_t);
    void (*flip)(uint16_t, uint16_t);
    bool wide;
};
const Wait WAITS[] = {
    {"hangul", blink_hangul_cursor, drv_flip_hangul_cursor, false},
    {"hangul wide", blink_hangul_cursor_wide, drv_flip_hangul_cursor, true},
    {"english", blink_english_cursor, drv_flip_english_cursor, false},
    {"english wide", blink_english_cursor_wide, drv_flip_english_cursor, true},
};

using Cursors = ScreenTest;

TEST_F(Cursors, KeyAlreadyWaitingEndsTheWaitWithoutDrawing) {
    for (const Wait& w : WAITS) {
        auto before = screen_copy();
        uint64_t generation = screen().generation();
        bios_key_push(0x1C0D);
        TickedKeys source(1, 0, [] {});
        w.wait(20, 7);
        EXPECT_EQ(screen().generation(), generation) << w.name;  // the driver drew nothing
        EXPECT_EQ(source.waits(), 0u) << w.name;
        EXPECT_EQ(screen_copy(), before) << w.name;
        EXPECT_EQ(key_available(), 1) << w.name;  // the key is not consumed
        get_key();
        EXPECT_EQ(key_code, KEY_ENTER);
    }
}

// Three ticks shown, three hidden, counted from the wait's first look at the clock, and
// hidden again whenever the wait ends. Right after a key (every dialog's wait but its first)
// the cursor is drawn before the first wait, so the frame shown then has it in its new place.
TEST_F(Cursors, BlinkFromTheWaitsStartAndEndHidden) {
    for (const Wait& w : WAITS)
        for (bool after_key : {true, false})
            for (uint32_t start : {0u, 1u, 2u, 3u, 5u, 0xFFFFFFFEu})
                for (uint32_t key_at : {1u, 2u, 3u, 4u, 5u, 8u, 13u}) {
                    SCOPED_TRACE(std::string(w.name) + (after_key ? " after a key" : "") + " start " +
                                 std::to_string(start) + " key at wait " + std::to_string(key_at));
                    auto before = screen_copy();
                    w.flip(20, 7);
                    if (w.wide) w.flip(21, 7);
                    auto shown = screen_copy();
                    set_screen(before);
                    if (after_key) {
                        bios_key_push(0x1C0D);
                        get_key();
                    } else {
                        // Looks at the empty buffer since the last key (no key just taken).
                        struct Quiet : BiosInputSource {
                            void wait_for_input() override {}
                        } quiet;
                        BiosInputSource* inner = bios_input_source();
                        bios_set_input_source(&quiet);
                        EXPECT_FALSE(bios_key_peek(nullptr));
                        EXPECT_FALSE(bios_key_peek(nullptr));
                        bios_set_input_source(inner);
                    }

                    std::vector<std::vector<uint8_t>> seen;
                    ticks_now = start;
                    {
                        TickedKeys source(key_at, 0x1E61, [&] { seen.push_back(screen_copy()); });
                        w.wait(20, 7);
                    }
                    ASSERT_EQ(seen.size(), key_at);
                    // The first wait comes before the first look at the clock unless a key was
                    // just taken; from that look on, the phase of each tick since decides.
                    uint32_t first = after_key ? 1 : 2;
                    if (!after_key) {
                        EXPECT_EQ(seen[0], before);
                    }
                    for (uint32_t k = first; k <= key_at; ++k) {
                        bool visible = (k - first) % 6 < 3;
                        EXPECT_EQ(seen[k - 1], visible ? shown : before) << "wait " << k;
                    }
                    EXPECT_EQ(screen_copy(), before);
                    EXPECT_EQ(key_available(), 1);
                    get_key();
                }
}

TEST_F(Cursors, BottomLinePromptBlinksRightAfterItsText) {
    std::vector<std::vector<uint8_t>> seen;
    ticks_now = 0;
    TickedKeys source(3, 0x1E61, [&] { seen.push_back(screen_copy()); });
    prompt_bottom_line("Press");  // 5 bytes from column 37: the cursor at 42
    ASSERT_EQ(seen.size(), 3u);
    set_screen(seen[0]);
    drv_flip_english_cursor(42, 24);
    EXPECT_EQ(screen_copy(), seen[1]);
    EXPECT_EQ(key_code, 'a');
}

TEST_F(Cursors, DialogsLeaveTheAttributeStackWhereTheyFoundIt) {
    attr_push(1);
    attr_push(0);
    uint16_t answer = 0;
    type_keys("Space Esc");
    ask_yes_no("Quit?", &answer);
    EXPECT_EQ(attr_stack_top, 2);
    type_keys("x");
    show_message("Done.");
    EXPECT_EQ(attr_stack_top, 2);
}

}  // namespace
