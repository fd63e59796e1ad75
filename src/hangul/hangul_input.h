// Hangul input: the automata that assemble typed jamo into Johab syllables, and the handshake
// through which they tell the line editor what to show, insert or drop. The code both layouts
// share lies below them in syllable.h; this header is what the line editor uses.
#pragma once

#include "hangul/automata.h"
#include "hangul/syllable.h"

// One step of the automaton of the current keyboard_layout (two-set for LAYOUT_TWO_SET,
// three-set for any other value): reads at most one key (none when a carried jamo begins the
// next syllable) and leaves input_state, syllable_code (in Hangul mode), key_code and key_char
// set. COMPOSE_CANCELLED sets key_code to 0xFFFF.
void hangul_input_step();
