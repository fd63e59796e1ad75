// The stack on which dialogs park drv_attribute (and the line editor hangul_mode).
#pragma once

#include <cstdint>

constexpr uint16_t ATTR_STACK_SIZE = 50;

struct AttrStackState {
    uint16_t attr_stack[ATTR_STACK_SIZE] = {};
    uint16_t attr_stack_top = 0;  // values on the stack
};
extern AttrStackState attr_stack_state;

inline constexpr uint16_t (&attr_stack)[ATTR_STACK_SIZE] = attr_stack_state.attr_stack;
inline constexpr uint16_t& attr_stack_top = attr_stack_state.attr_stack_top;

// A push onto a full stack and a pop from an empty one are refused (result 0; a pop then
// gives 0).
uint16_t attr_push(uint16_t value);
uint16_t attr_pop();
// Back to the power-on state: empty, all zero.
void attr_stack_reset();
