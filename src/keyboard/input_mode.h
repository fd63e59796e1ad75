// The two global input settings read by the line editor and the Hangul automata.
#pragma once

#include <cstdint>

struct InputModeState {
    uint16_t hangul_mode = 0;      // 1 Hangul input, 0 English input; 0 at start
    uint16_t keyboard_layout = 0;  // 2 two-set, any other value three-set
};
extern InputModeState input_mode_state;

inline constexpr uint16_t& hangul_mode = input_mode_state.hangul_mode;
inline constexpr uint16_t& keyboard_layout = input_mode_state.keyboard_layout;
