// The two global input settings read by the line editor and the Hangul automata.
#pragma once

#include <cstdint>

// The values of keyboard_layout that the command loop sets. The automata take any value but
// LAYOUT_TWO_SET for three-set; the information row names only LAYOUT_THREE_SET three-set.
enum : uint16_t { LAYOUT_TWO_SET = 2, LAYOUT_THREE_SET = 3 };

struct InputModeState {
    uint16_t hangul_mode = 0;      // 1 Hangul input, 0 English input; 0 at start
    uint16_t keyboard_layout = 0;  // LAYOUT_TWO_SET or LAYOUT_THREE_SET once the command loop runs
};
extern InputModeState input_mode_state;

inline constexpr uint16_t& hangul_mode = input_mode_state.hangul_mode;
inline constexpr uint16_t& keyboard_layout = input_mode_state.keyboard_layout;
