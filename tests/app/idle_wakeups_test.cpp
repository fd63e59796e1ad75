// What the program asks of the clock while it waits for a key in each dialog, on a simulated
// clock: a back end sleeps until the tick the BIOS says the program wants, or until a key when
// it wants none. A dialog without a blinking cursor must want no tick at all (after the one
// that follows its last key); a blinking cursor wants one tick per change of its phase, and
// blinks at each.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/command_loop.h"
#include "app/main_screen.h"
#include "app_screen.h"
#include "keyboard/keys.h"
#include "platform/bios.h"

namespace {

uint32_t clock_now = 0;
uint32_t simulated_ticks() { return clock_now; }

// Hands the first keys to the key script below it, one per wait as a back end would; then
// the program is left alone for IDLE_TICKS ticks of the simulated clock, each wait sleeping
// until the tick the program wants (a timer wake-up) or, when it wants none, to the end of
// the stretch at once. The script's end then ends the run.
class SimulatedIdle : public BiosInputSource {
public:
    static constexpr uint32_t IDLE_TICKS = 600;  // 33 s

    explicit SimulatedIdle(int keys) : keys_(keys), inner_(bios_input_source()) {
        clock_now = 1000;
        bios_set_input_source(this);
        bios_set_tick_override(simulated_ticks);
    }
    ~SimulatedIdle() override {
        bios_set_input_source(inner_);
        bios_set_tick_override(nullptr);
    }

    void wait_for_input() override {
        if (keys_ > 0) {
            --keys_;
            inner_->wait_for_input();
            return;
        }
        if (!idle_) {
            idle_ = true;
            end_ = clock_now + IDLE_TICKS;
            generation_ = screen().generation();
        }
        uint32_t wanted = 0;
        if (bios_wanted_tick(&wanted) && int32_t(end_ - wanted) > 0) {
            ++timer_wakeups_;
            // A tick already reached wakes at once; the clock does not go back.
            if (int32_t(wanted - clock_now) > 0) clock_now = wanted;
            if (timer_wakeups_ > 10 * IDLE_TICKS) throw std::runtime_error("the program wakes without end");
            return;
        }
        clock_now = end_;
        draws_ = screen().generation() - generation_;
        inner_->wait_for_input();  // the script has ended: KeyScriptEnded
    }

    uint32_t timer_wakeups() const { return timer_wakeups_; }
    uint64_t draws() const { return draws_; }
    bool reached_idle() const { return idle_; }

private:
    int keys_;
    BiosInputSource* inner_;
    bool idle_ = false;
    uint32_t end_ = 0, timer_wakeups_ = 0;
    uint64_t generation_ = 0, draws_ = 0;
};

class IdleWakeups : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        start_app_screen();
        draw_main_screen();
        std::ifstream in(std::string(VEK_HOME_DIR) + "/FIXED.ENG", std::ios::binary);
        ASSERT_TRUE(in) << "FIXED.ENG is not built";
        dir_.write("FIXED.ENG", std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    void TearDown() override { reset_machine(); }
    TempDir dir_;
};

int tokens(const std::string& keys) {
    int n = 0;
    bool in_word = false;
    for (char c : keys) {
        if (c != ' ' && !in_word) ++n;
        in_word = c != ' ';
    }
    return n;
}

TEST_F(IdleWakeups, EachDialogWakesOnlyForItsCursor) {
    struct Case {
        const char* dialog;
        const char* keys;  // reach the dialog; the English list, so that FIXED.ENG is offered
        bool blinks;
        bool full_list = false;
    } cases[] = {
        {"main screen", "Tab", false},
        {"main screen, recording a macro", "Tab Shift-Ctrl-A Down", false},
        {"file-name editor", "Tab Ins", true},
        {"file selector", "Tab Ins Enter", false},
        {"display-name editor", "Tab Ins Enter Enter", true},
        {"symbol picker", "Tab Ins Enter Enter F4", true},
        {"leave question", "Alt-X", false},
        {"message box (the list is full)", "Ins", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        reset_machine();
        start_app_screen();
        if (c.full_list) fill_list(0, 60);
        draw_main_screen();
        type_keys(c.keys);
        SimulatedIdle idle(tokens(c.keys));
        EXPECT_THROW(run_command_loop(), KeyScriptEnded);
        ASSERT_TRUE(idle.reached_idle());
        if (c.blinks) {
            // One wake-up per phase of three ticks, each drawing the cursor's change (two cells
            // for a wide one).
            constexpr uint32_t phases = SimulatedIdle::IDLE_TICKS / 3;
            EXPECT_GE(idle.timer_wakeups(), phases - 1);
            EXPECT_LE(idle.timer_wakeups(), phases + 1);
            EXPECT_GE(idle.draws(), phases - 1);
        } else {
            // The tick after the last key, then nothing until a key comes.
            EXPECT_LE(idle.timer_wakeups(), 1u);
            EXPECT_EQ(idle.draws(), 0u);
        }
    }
}

}  // namespace
