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

// Slots in keyboard order: Q ... P are 0 ... 9, A ... L 10 ... 18, Z ... M 19 ... 25.
extern MacroSlot macro_slots[MACRO_SLOTS];

extern uint16_t macro_recording;  // 1 while a recording runs
extern uint16_t record_slot;      // its slot
extern uint16_t record_pos;       // keys recorded so far (kept after the recording ends)
extern uint16_t macro_playing;    // 1 while a playback runs
extern uint16_t play_slot;        // the slot being played
extern uint16_t play_pos;         // position of the key handed out last, 0 before the first
extern uint16_t saved_mode;       // hangul_mode from before the playback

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

// All slots empty, recorder and player idle, for tests.
void macros_reset();
