// The BIOS services of the substitute PC: the keyboard buffer of key words (scan code in the
// high byte, character byte in the low byte), the keyboard flags byte, the timer tick count and
// the equipment word.
//
// Key words reach the buffer from a back end (a window, a key script, a terminal) through an
// input source. A look at an empty buffer lets the source wait for its next event or for the
// tick the program wants, so that a program polling for a key never burns a core.
//
// The program's only clock is the tick count. A program that has neither read the tick count
// nor taken a key since its last wait does at the next look what it did at this one, so
// nothing but a key can change what it does: the source may sleep until an event
// (bios_wanted_tick). A program that read the tick count wants the next tick, unless it then
// named a later one (bios_next_tick_wanted), as a blinking cursor does for its next phase.
//
// A program's first look at the empty buffer after it took a key comes while it is still at
// work on that key (a blinking cursor has yet to be drawn in its new place): the source then
// only hands over what is already pending, and neither shows a frame nor sleeps, so that the
// frame shown at the next look holds the key's whole effect.
#pragma once

#include <cstdint>

// Bits of the keyboard flags byte (BIOS data area 0040h:0017h).
enum : uint8_t {
    SHIFT_FLAG_RIGHT_SHIFT = 0x01,
    SHIFT_FLAG_LEFT_SHIFT = 0x02,
    SHIFT_FLAG_CTRL = 0x04,
    SHIFT_FLAG_ALT = 0x08,
    SHIFT_FLAG_SCROLL_LOCK = 0x10,
    SHIFT_FLAG_NUM_LOCK = 0x20,
    SHIFT_FLAG_CAPS_LOCK = 0x40,
    SHIFT_FLAG_INSERT = 0x80,
};

// Something that produces key words: asked for input when the buffer is found empty.
class BiosInputSource {
public:
    virtual ~BiosInputSource() = default;
    // Deliver pending events into the buffer; when there are none, wait until one arrives or
    // until the tick the program wants (bios_wanted_tick), whichever is first.
    virtual void wait_for_input() = 0;
    // The program has just taken a key and looks again before it has finished with it: deliver
    // the events already pending (so that keys typed ahead stay ahead), without drawing or
    // waiting. A source whose keys come only when the program waits does nothing.
    virtual void deliver_pending() {}
};

void bios_set_input_source(BiosInputSource* source);
BiosInputSource* bios_input_source();

// INT 16h function 1: the waiting key word, left in the buffer; false when none waits.
bool bios_key_peek(uint16_t* word);
// INT 16h function 0: removes and returns the next key word, waiting for one if need be.
uint16_t bios_key_read();
// What the keyboard interrupt does: appends a key word (dropped when the buffer is full).
void bios_key_push(uint16_t word);
bool bios_key_buffer_full();
void bios_key_buffer_clear();

uint8_t bios_shift_flags();
void bios_set_shift_flags(uint8_t flags);

// The 32-bit tick count at 0040h:006Ch: about 18.2 ticks a second, from the monotonic clock.
uint32_t bios_ticks();
// Sleep until the tick count has advanced (used by sources that have nothing else to wait on).
void bios_wait_next_tick();
// Milliseconds (rounded up) until the tick count next advances, for sources that sleep in an
// event wait of their own; 0 under a test's tick override.
uint32_t bios_ms_until_next_tick();

// The program: nothing it does depends on the tick count before `tick` unless a key comes
// (until it next reads the tick count). The next wait may sleep until then.
void bios_next_tick_wanted(uint32_t tick);
// For a source inside its wait: whether the program wants a tick before a key, and which one
// (*tick, when it does). False: the program does nothing until a key comes. Ticks the source
// reads itself during its wait do not count as the program's.
bool bios_wanted_tick(uint32_t* tick);
// Milliseconds (rounded up) until the tick count reaches the wanted tick, 0 when it has;
// BIOS_NO_TICK_WANTED when no tick is wanted; 0 under a test's tick override (its ticks do
// not come by waiting).
constexpr uint32_t BIOS_NO_TICK_WANTED = UINT32_MAX;
uint32_t bios_ms_until_wanted_tick();

// For tests: a tick count of their own (nullptr returns to the clock).
void bios_set_tick_override(uint32_t (*ticks)());

// INT 11h. Bits 6-7 hold the number of floppy drives less one when bit 0 is set.
uint16_t bios_equipment_word();
void bios_set_equipment_word(uint16_t word);

// Back to power-on state: empty buffer, flags with Num Lock on, no source.
void bios_reset();
