#include "hangul/hangul_input.h"

#include "keyboard/input_mode.h"

uint16_t input_state = COMPOSE_IDLE;
uint16_t syllable_code = 0;

void hangul_input_step() {
    if (keyboard_layout == 2)
        two_set_step();
    else
        three_set_step();
}

uint16_t johab_syllable(uint16_t initial, uint16_t medial, uint16_t final_code) {
    return static_cast<uint16_t>(0x8000u + 1024u * initial + 32u * medial + final_code);
}

uint16_t swap_code_bytes(uint16_t johab) {
    return static_cast<uint16_t>((johab >> 8) | (johab << 8));
}
