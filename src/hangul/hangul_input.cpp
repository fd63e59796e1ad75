/*
 * Chooses the automaton anew each step, so layout changes apply immediately.
 */
#include "hangul/hangul_input.h"

#include "keyboard/input_mode.h"

void hangul_input_step() {
    if (keyboard_layout == LAYOUT_TWO_SET)
        two_set_step();
    else
        three_set_step();
}
