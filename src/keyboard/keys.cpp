#include "keyboard/keys.h"

#include "keyboard/input_mode.h"
#include "platform/bios.h"

uint16_t raw_key = 0, key_code = 0, key_char = 0, key_extended = 0, command_key = 0;
uint16_t hangul_mode = 0;
uint16_t keyboard_layout = 0;

namespace {

constexpr uint16_t COMMAND_KEYS[] = {1017, 1018, 1021, 1023, 1024, 1025, 1033, 1035, 1045, 1046,
                                     1048, 1060, 1061, 1063, 1068, 1106, 1109, 1110, 1111, 1112};

}  // namespace

uint16_t key_available() { return bios_key_peek(nullptr) ? 1 : 0; }

void set_current_key(uint16_t word) {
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

void get_key() {
    // key_available lets the back end sleep until its next event, so this loop does not spin.
    while (key_available() != 1) {
    }
    set_current_key(bios_key_read());
}

uint16_t classify_command_key() {
    command_key = 0;
    for (uint16_t k : COMMAND_KEYS)
        if (key_code == k) command_key = 1;
    return command_key;
}

uint16_t shift_pressed() {
    return (bios_shift_flags() & (SHIFT_FLAG_LEFT_SHIFT | SHIFT_FLAG_RIGHT_SHIFT)) ? 1 : 0;
}

void keys_reset() {
    raw_key = key_code = key_char = key_extended = command_key = 0;
    hangul_mode = 0;
    keyboard_layout = 0;
}
