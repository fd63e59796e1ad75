// The stack on which dialogs park drv_attribute (and the line editor hangul_mode).
#pragma once

#include <cstdint>

constexpr uint16_t ATTR_STACK_SIZE = 50;
extern uint16_t attr_stack[ATTR_STACK_SIZE];
extern uint16_t attr_stack_top;

// A push onto a full stack and a pop from an empty one are refused (result 0; a pop then
// gives 0).
uint16_t attr_push(uint16_t value);
uint16_t attr_pop();
void attr_stack_reset();
