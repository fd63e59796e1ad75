#include "keyboard/keys.h"

#include "keyboard/input_mode.h"
#include "keyboard/macros.h"
#include "platform/bios.h"

constinit KeysState keys_state;

namespace {

constexpr uint16_t COMMAND_KEYS[] = {1017, 1018, 1021, 1023, 1024, 1025, 1033, 1035, 1045, 1046,
                                     1048, 1060, 1061, 1063, 1068, 1106, 1109, 1110, 1111, 1112};

}  // namespace

// A playing macro always has a key; otherwise the peek, then the macro hot keys. This runs in
// tight polling loops, so it does nothing more.
uint16_t key_available() {
    if (macro_playing == 1) return 1;
    uint16_t word = 0;
    uint16_t waiting = bios_key_peek(&word) ? 1 : 0;
    return macro_check_hot_key(waiting, word);
}

namespace {

void apply_key_word(uint16_t word) {
    raw_key = word;
    uint8_t character = uint8_t(word & 0xFF), scan = uint8_t(word >> 8);
    if (character != 0) {
        key_code = key_char = character;
        key_extended = 0;
    } else {
        key_code = uint16_t(1000 + scan);
        key_char = scan;
        key_extended = 1;
    }
}

}  // namespace

void get_key() {
    uint16_t word;
    if (macro_playing == 1) {
        word = macro_next_key();
    } else {
        // key_available lets the back end sleep until its next event, so this loop does not spin.
        while (key_available() != 1) {
        }
        // A Shift+Alt+letter seen during the wait has started a playback: its first key.
        if (macro_playing == 1) {
            word = macro_next_key();
        } else {
            word = bios_key_read();
            macro_note_keyboard_key();
        }
    }
    apply_key_word(word);
    if (macro_recording == 1) macro_record_key(word);
}

uint16_t classify_command_key() {
    command_key = 0;
    for (uint16_t k : COMMAND_KEYS)
        if (key_code == k) command_key = 1;
    return command_key;
}

uint16_t shift_pressed() {
    uint8_t flags = macro_shift_byte(bios_shift_flags());
    return (flags & (SHIFT_FLAG_LEFT_SHIFT | SHIFT_FLAG_RIGHT_SHIFT)) ? 1 : 0;
}
