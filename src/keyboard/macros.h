// Keyboard macros: key sequences recorded under a letter key and played back wherever the
// program reads a key. They live inside the key-reading layer: the hot keys are recognised in
// key_available, get_key records and replays, shift_pressed reports the recorded Shift state.
//
// Hot keys (only while no macro plays, with a Shift key held when key_available looks):
//   Shift+Ctrl+letter  start recording into the letter's slot / stop it / switch to it
//   Shift+Alt+letter   play the letter's slot
//   Shift+Esc          cancel a recording that has not taken a key yet
#pragma once

#include <cstdint>

constexpr uint16_t MACRO_SLOTS = 26;
constexpr uint16_t MACRO_MAX_KEYS = 127;

// Keys and shift bits sit at positions 1 ... MACRO_MAX_KEYS; position 0 is never written.
struct MacroSlot {
    uint16_t count;                        // recorded keys, 0 = empty
    uint16_t keys[MACRO_MAX_KEYS + 1];     // BIOS key words
    uint8_t shifts[MACRO_MAX_KEYS + 1];    // the two Shift bits held with each key
    uint8_t mode;                          // hangul_mode when the recording began
};

// The recorder and the player; all slots empty and both idle at power-on.
struct MacrosState {
    // Slots in keyboard order: Q ... P are 0 ... 9, A ... L 10 ... 18, Z ... M 19 ... 25.
    MacroSlot macro_slots[MACRO_SLOTS] = {};
    uint16_t macro_recording = 0;  // 1 while a recording runs
    uint16_t record_slot = 0;      // its slot
    uint16_t record_pos = 0;       // keys recorded so far (kept after the recording ends)
    uint16_t macro_playing = 0;    // 1 while a playback runs
    uint16_t play_slot = 0;        // the slot being played
    uint16_t play_pos = 0;         // position of the key handed out last, 0 before the first
    uint16_t saved_mode = 0;       // hangul_mode from before the playback

    // The current key was handed out by a macro, with these Shift bits. Kept after the
    // playback has ended with its last key, so that a macro ending in Shift-Space or a shifted
    // jamo replays that key shifted too (the user may still be holding Shift from
    // Shift+Alt+letter, or not).
    uint16_t current_key_replayed = 0;
    uint8_t replayed_shift = 0;
    // The slot's mode byte from before the running recording began, given back on a cancel,
    // so that a cancelled recording leaves the slot exactly as it was.
    uint8_t mode_before_recording = 0;
};
extern MacrosState macros_state;

inline constexpr MacroSlot (&macro_slots)[MACRO_SLOTS] = macros_state.macro_slots;
inline constexpr uint16_t& macro_recording = macros_state.macro_recording;
inline constexpr uint16_t& record_slot = macros_state.record_slot;
inline constexpr uint16_t& record_pos = macros_state.record_pos;
inline constexpr uint16_t& macro_playing = macros_state.macro_playing;
inline constexpr uint16_t& play_slot = macros_state.play_slot;
inline constexpr uint16_t& play_pos = macros_state.play_pos;
inline constexpr uint16_t& saved_mode = macros_state.saved_mode;

// The slot of a letter key's scan code, or -1 for a scan code that is no letter.
int macro_slot_of_scan(uint8_t scan);

// Hooks for the key reader.
// key_available after its peek: handles a waiting hot key; returns what key_available reports.
uint16_t macro_check_hot_key(uint16_t waiting, uint16_t word);
// The next key word of the playing macro; ends the playback with its last key.
uint16_t macro_next_key();
// The current key came from the keyboard (not from a macro).
void macro_note_keyboard_key();
// Appends the key just handed out to the running recording.
void macro_record_key(uint16_t word);
// The flags byte shift_pressed consults: the recorded one for a replayed key, else live.
uint8_t macro_shift_byte(uint8_t live_flags);

// Back to the power-on state: all slots empty, recorder and player idle.
void macros_reset();
