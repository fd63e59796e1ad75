// What the BIOS tells a waiting key source about the tick the program wants, from what the
// program did since its last wait: read the tick count, named a later tick, took a key, or
// nothing at all.
#include <gtest/gtest.h>

#include <functional>

#include "platform/bios.h"

namespace {

uint32_t clock_now = 0;
uint32_t test_clock() { return clock_now; }

// Records, at each wait, what the BIOS says the program wants; runs a hook inside the wait.
class Watcher : public BiosInputSource {
public:
    Watcher() {
        bios_reset();
        clock_now = 100;
        bios_set_tick_override(test_clock);
        bios_set_input_source(this);
    }
    ~Watcher() override { bios_reset(); }
    void wait_for_input() override {
        ++waits;
        wanted = bios_wanted_tick(&tick);
        if (during) during();
    }
    void deliver_pending() override {
        ++pending_asks;
        if (pending) pending();
    }
    // One look at the empty buffer; what the wait was told.
    bool look(uint32_t* at = nullptr) {
        tick = 0;
        EXPECT_FALSE(bios_key_peek(nullptr));
        if (at) *at = tick;
        return wanted;
    }
    bool wanted = false;
    uint32_t tick = 0;
    int waits = 0, pending_asks = 0;
    std::function<void()> during, pending;
};

TEST(BiosWait, WantsATickOnlyAfterTheProgramLooked) {
    Watcher w;
    uint32_t at = 0;
    // Nothing is known of the program at power-on: the next tick.
    EXPECT_TRUE(w.look(&at));
    EXPECT_EQ(at, 101u);
    // It looked at nothing since: only a key can change what it does.
    EXPECT_FALSE(w.look());
    EXPECT_FALSE(w.look());

    // It read the tick count: the next tick, as it stands at the wait.
    bios_ticks();
    clock_now = 105;
    EXPECT_TRUE(w.look(&at));
    EXPECT_EQ(at, 106u);
    EXPECT_FALSE(w.look());

    // It named a later tick after reading the count: that one.
    bios_ticks();
    bios_next_tick_wanted(110);
    EXPECT_TRUE(w.look(&at));
    EXPECT_EQ(at, 110u);
    // A read after the naming watches every tick again.
    bios_ticks();
    bios_next_tick_wanted(120);
    bios_ticks();
    EXPECT_TRUE(w.look(&at));
    EXPECT_EQ(at, 106u);

    // It took a key: its first look only takes what is pending, the next wants the next tick,
    // for whatever the key led to.
    bios_key_push(0x1C0D);
    EXPECT_EQ(bios_key_read(), 0x1C0D);
    EXPECT_FALSE(bios_key_peek(nullptr));
    EXPECT_TRUE(w.look(&at));
    EXPECT_EQ(at, 106u);
    EXPECT_FALSE(w.look());
    bios_key_buffer_clear();
    EXPECT_TRUE(w.look());
}

TEST(BiosWait, TheSourcesOwnReadsAreNotTheProgramsAndKeysItDeliversAre) {
    Watcher w;
    w.look();
    w.during = [] { bios_ticks(); };
    EXPECT_FALSE(w.look());
    EXPECT_FALSE(w.look());
    // A key that arrives in a wait is taken: the wait after it wants a tick.
    w.during = [] { bios_key_push(0x1579); };
    uint16_t word = 0;
    EXPECT_TRUE(bios_key_peek(&word));
    EXPECT_FALSE(w.wanted);
    EXPECT_EQ(bios_key_read(), 0x1579);
    w.during = nullptr;
    EXPECT_FALSE(bios_key_peek(nullptr));
    EXPECT_TRUE(w.look());
}

// Right after a key the program is still at work on it (a cursor is yet to be drawn in its new
// place): its first look at the empty buffer neither waits nor lets the source draw, but keys
// typed ahead are handed over; reading the tick count does not change that, a second look waits.
TEST(BiosWait, TheFirstLookAfterAKeyTakesOnlyWhatIsPending) {
    Watcher w;
    bios_key_push(0x1E61);
    EXPECT_EQ(bios_key_read(), 0x1E61);
    bios_ticks();
    EXPECT_FALSE(bios_key_peek(nullptr));
    EXPECT_EQ(w.waits, 0);
    EXPECT_EQ(w.pending_asks, 1);
    uint32_t at = 0;
    bios_next_tick_wanted(103);
    EXPECT_TRUE(w.look(&at));
    EXPECT_EQ(at, 103u);
    EXPECT_EQ(w.waits, 1);
    EXPECT_EQ(w.pending_asks, 1);

    // A key typed ahead, handed over at that first look: taken at once, and again only the
    // first look after it asks for what is pending.
    bios_key_push(0x3062);
    EXPECT_EQ(bios_key_read(), 0x3062);
    w.pending = [] { bios_key_push(0x2E63); };
    uint16_t word = 0;
    EXPECT_TRUE(bios_key_peek(&word));
    EXPECT_EQ(word, 0x2E63);
    EXPECT_EQ(w.waits, 1);
    EXPECT_EQ(bios_key_read(), 0x2E63);
    w.pending = nullptr;
    EXPECT_FALSE(bios_key_peek(nullptr));
    EXPECT_EQ(w.pending_asks, 3);
    EXPECT_EQ(w.waits, 1);
    EXPECT_TRUE(w.look());
    EXPECT_EQ(w.waits, 2);
}

TEST(BiosWait, MillisecondsUntilTheWantedTick) {
    bios_reset();
    // On the clock: at most one tick (55 ms) ahead when the next tick is wanted.
    struct Clocked : BiosInputSource {
        void wait_for_input() override { ms = bios_ms_until_wanted_tick(); }
        uint32_t ms = 0;
    } source;
    bios_set_input_source(&source);
    EXPECT_FALSE(bios_key_peek(nullptr));
    EXPECT_LE(source.ms, 55u);
    EXPECT_FALSE(bios_key_peek(nullptr));
    EXPECT_EQ(source.ms, BIOS_NO_TICK_WANTED);
    // Three ticks ahead named: at least two ticks' time, at most three.
    bios_next_tick_wanted(bios_ticks() + 3);
    EXPECT_FALSE(bios_key_peek(nullptr));
    EXPECT_GE(source.ms, 2 * 54u);
    EXPECT_LE(source.ms, 3 * 55u + 1);
    // A test's own tick count does not come by waiting: 0.
    bios_set_tick_override(test_clock);
    bios_ticks();
    EXPECT_FALSE(bios_key_peek(nullptr));
    EXPECT_EQ(source.ms, 0u);
    bios_reset();
}

}  // namespace
