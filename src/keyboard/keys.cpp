#include "keyboard/keys.h"

#include "keyboard/input_mode.h"
#include "keyboard/macros.h"
#include "platform/bios.h"

constinit KeysState keys_state;

namespace {

constexpr uint16_t alt_letter(uint8_t scan) { return extended_key_code(scan); }
constexpr uint16_t alt_function(int n) { return extended_key_code(uint8_t(PC_CODE_ALT_F1 + n - 1)); }

// Alt with W E Y I O P F H X C B, F2 F3 F5 F10, Alt with F3 F6 F7 F8 F9.
constexpr uint16_t COMMAND_KEYS[] = {
    alt_letter(PC_SCAN_W), alt_letter(PC_SCAN_E), alt_letter(PC_SCAN_Y), alt_letter(PC_SCAN_I),
    alt_letter(PC_SCAN_O), alt_letter(PC_SCAN_P), alt_letter(PC_SCAN_F), alt_letter(PC_SCAN_H),
    KEY_ALT_X,             alt_letter(PC_SCAN_C), alt_letter(PC_SCAN_B),
    KEY_F2,                KEY_F3,                KEY_F5,                KEY_F10,
    alt_function(3),       alt_function(6),       alt_function(7),       alt_function(8),
    alt_function(9),
};
static_assert(sizeof COMMAND_KEYS / sizeof COMMAND_KEYS[0] == 20);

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
        key_code = extended_key_code(scan);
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
