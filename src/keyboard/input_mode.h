// The two global input settings read by the line editor and the Hangul automata.
#pragma once

#include <cstdint>

extern uint16_t hangul_mode;      // 1 Hangul input, 0 English input; 0 at start
extern uint16_t keyboard_layout;  // 2 two-set, any other value three-set
