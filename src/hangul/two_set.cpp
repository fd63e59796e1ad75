#include "hangul/hangul_input.h"

#include "keyboard/keys.h"

uint16_t two_set_state = SYL_EMPTY;
SyllableRegisters two_set_regs = {1, 2, 2, 1, 1, 1, 2, 1};

// Placeholder until the automaton lands: every key goes to the editor unchanged.
void two_set_step() {
    get_key();
    input_state = PLAIN_KEY;
}

uint16_t combine_vowels(uint16_t first, uint16_t second) { return second == 2 ? first : 0; }
uint16_t combine_finals_two_set(uint16_t first, uint16_t second) { return second == 1 ? first : 0; }
