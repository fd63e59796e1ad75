/*
 * Records keys into slots chosen by letter and plays them back in place of the keyboard. The
 * hot-key check starts and stops both activities; afterwards get_key draws keys from the playing
 * slot or appends the keys it reads to the recording one. Each key is stored with its Shift state,
 * and each slot with its input mode. Positions are advanced before use, so keys occupy indexes
 * from 1 to MACRO_MAX_KEYS.
 */
#include "keyboard/macros.h"

#include "keyboard/input_mode.h"
#include "keyboard/tones.h"
#include "platform/bios.h"
#include "platform/pc_keys.h"

constinit MacrosState macros_state;

namespace {

constexpr uint8_t SHIFT_BITS = SHIFT_FLAG_LEFT_SHIFT | SHIFT_FLAG_RIGHT_SHIFT;

constexpr uint16_t& current_key_replayed = macros_state.current_key_replayed;
constexpr uint8_t& replayed_shift = macros_state.replayed_shift;
constexpr uint8_t& mode_before_recording = macros_state.mode_before_recording;

void begin_recording(uint16_t slot) {
    macro_recording = 1;
    record_slot = slot;
    record_pos = 0;
    // The slot's old count and keys are still intact here, so a cancel before the first key only
    // has to put the mode back.
    mode_before_recording = macro_slots[slot].mode;
    macro_slots[slot].mode = uint8_t(hangul_mode);
}

}  // namespace

int macro_slot_of_scan(uint8_t scan) { return pc_letter_position(scan); }

uint16_t macro_check_hot_key(uint16_t waiting, uint16_t word) {
    // The modifiers are read live, after the peek: a back end may just have delivered the key.
    uint8_t flags = bios_shift_flags();
    if (!(flags & SHIFT_BITS) || waiting != 1) return waiting;

    if (word == PC_WORD_ESC && macro_recording == 1 && record_pos == 0) {
        bios_key_read();
        macro_recording = 0;
        macro_slots[record_slot].mode = mode_before_recording;
        stop_tone();
        return 0;
    }

    int slot = macro_slot_of_scan(uint8_t(word >> 8));
    if (flags & SHIFT_FLAG_CTRL) {
        if (slot < 0) return waiting;
        bios_key_read();
        uint16_t s = uint16_t(slot);
        if (macro_recording == 1 && record_slot == s) {
            macro_slots[s].count = record_pos;
            macro_recording = 0;
            stop_tone();
        } else if (macro_recording == 1) {
            // The count must be saved before begin_recording, which resets record_pos and switches
            // record_slot.
            macro_slots[record_slot].count = record_pos;
            begin_recording(s);
            stop_tone();
            start_tone();
        } else {
            begin_recording(s);
            start_tone();
        }
        return 0;
    }

    if ((flags & SHIFT_FLAG_ALT) && slot >= 0) {
        bios_key_read();
        uint16_t s = uint16_t(slot);
        // An empty slot still swallows its hot key, so the editor does not see it.
        if (macro_slots[s].count == 0) return 0;
        play_slot = s;
        play_pos = 0;
        macro_playing = 1;
        saved_mode = hangul_mode;
        hangul_mode = macro_slots[s].mode;
        return 1;
    }
    return waiting;
}

uint16_t macro_next_key() {
    const MacroSlot& slot = macro_slots[play_slot];
    ++play_pos;
    uint16_t word = slot.keys[play_pos];
    current_key_replayed = 1;
    replayed_shift = slot.shifts[play_pos];
    // A count can only grow during a playback, but never read past the recorded keys.
    if (play_pos >= slot.count || play_pos >= MACRO_MAX_KEYS) {
        // With a count of 3 this runs as key 3 is handed out, so the playback is already over when
        // the caller handles that key.
        macro_playing = 0;
        hangul_mode = saved_mode;
    }
    return word;
}

void macro_note_keyboard_key() { current_key_replayed = 0; }

uint8_t macro_shift_byte(uint8_t live_flags) {
    if (macro_playing == 1) return macro_slots[play_slot].shifts[play_pos];
    // Covers the last key of a macro, when macro_playing is already 0 but the recorded Shift state
    // still applies.
    if (current_key_replayed == 1) return replayed_shift;
    return live_flags;
}

void macro_record_key(uint16_t word) {
    MacroSlot& slot = macro_slots[record_slot];
    ++record_pos;
    slot.keys[record_pos] = word;
    slot.shifts[record_pos] = uint8_t(macro_shift_byte(bios_shift_flags()) & SHIFT_BITS);
    // A full slot ends the recording by itself, with this last key included.
    if (record_pos == MACRO_MAX_KEYS) {
        slot.count = MACRO_MAX_KEYS;
        macro_recording = 0;
        stop_tone();
    }
}

void macros_reset() { macros_state = MacrosState{}; }
