#include "screen/cursors.h"

#include "keyboard/keys.h"
#include "platform/bios.h"
#include "screen/driver_calls.h"

namespace {

using FlipCell = void (*)(uint16_t col, uint16_t row);

// Shows the cursor for three ticks and hides it for three until a key waits. The phases count
// from the wait's first look at the clock, so that the cursor shows at once in its new place
// after every key (a move that only moves the cursor is seen in the next frame, not at the
// next phase of a clock-wide blink). key_available lets the back end sleep until its next
// event or the tick at which the phase next changes (named to the BIOS), so the loop does
// not spin and wakes only to blink, and the driver is called only when the phase changes.
void blink_until_key(FlipCell flip_cell, uint16_t col, uint16_t row, bool wide) {
    auto flip = [&] {
        flip_cell(col, row);
        if (wide) flip_cell(uint16_t(col + 1), row);
    };
    bool shown = false, started = false;
    uint32_t start = 0;
    for (;;) {
        if (key_available() == 1) {
            if (shown) flip();
            return;
        }
        uint32_t now = bios_ticks();
        if (!started) {
            start = now;
            started = true;
        }
        uint32_t phase = (now - start) % 6u;
        if (phase < 3 && !shown) {
            flip();
            shown = true;
        } else if (phase >= 3 && shown) {
            flip();
            shown = false;
        }
        bios_next_tick_wanted(now + (3u - phase % 3u));
    }
}

}  // namespace

void blink_hangul_cursor(uint16_t col, uint16_t row) { blink_until_key(drv_flip_hangul_cursor, col, row, false); }
void blink_hangul_cursor_wide(uint16_t col, uint16_t row) { blink_until_key(drv_flip_hangul_cursor, col, row, true); }
void blink_english_cursor(uint16_t col, uint16_t row) { blink_until_key(drv_flip_english_cursor, col, row, false); }
void blink_english_cursor_wide(uint16_t col, uint16_t row) {
    blink_until_key(drv_flip_english_cursor, col, row, true);
}
