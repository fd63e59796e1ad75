#include "hangul/hangul_input.h"

#include "keyboard/keys.h"

uint16_t three_set_state = SYL_EMPTY;
SyllableRegisters three_set_regs = {1, 2, 2, 1, 1, 1, 2, 1};

// Placeholder until the automaton lands: every key goes to the editor unchanged.
void three_set_step() {
    get_key();
    input_state = PLAIN_KEY;
}

uint16_t combine_finals_three_set(uint16_t first, uint16_t second) { return second == 1 ? first : 0; }

void hangul_input_reset() {
    input_state = COMPOSE_IDLE;
    syllable_code = 0;
    two_set_state = SYL_EMPTY;
    two_set_regs = {1, 2, 2, 1, 1, 1, 2, 1};
    three_set_state = SYL_EMPTY;
    three_set_regs = {1, 2, 2, 1, 1, 1, 2, 1};
}
