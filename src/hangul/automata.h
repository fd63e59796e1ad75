// The two Hangul automata, each with its state and registers: two-set (two_set.cpp) and
// three-set (three_set.cpp). Both run on the step of syllable.h.
#pragma once

#include <cstdint>

#include "hangul/syllable.h"

extern AutomatonState two_set_automaton;
extern AutomatonState three_set_automaton;

inline constexpr uint16_t& two_set_state = two_set_automaton.state;
inline constexpr SyllableRegisters& two_set_regs = two_set_automaton.regs;
inline constexpr uint16_t& three_set_state = three_set_automaton.state;
inline constexpr SyllableRegisters& three_set_regs = three_set_automaton.regs;

// One step on either layout (see hangul_input_step).
void two_set_step();
void three_set_step();

// Two consonants given as initial codes -> final code; second 1 = none; 0 when no compound.
uint16_t combine_finals_two_set(uint16_t first, uint16_t second);
// Two final codes -> final code; second 1 = none; 0 when they do not combine.
uint16_t combine_finals_three_set(uint16_t first, uint16_t second);
