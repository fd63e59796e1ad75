/*
 * A bounded stack whose attr_stack_top indexes the next free slot: push writes then increments,
 * pop decrements then reads.
 */
#include "screen/attr_stack.h"

constinit AttrStackState attr_stack_state;

uint16_t attr_push(uint16_t value) {
    if (attr_stack_top >= ATTR_STACK_SIZE) return 0;
    attr_stack[attr_stack_top++] = value;
    return 1;
}

uint16_t attr_pop() {
    if (attr_stack_top == 0) return 0;
    return attr_stack[--attr_stack_top];
}

void attr_stack_reset() { attr_stack_state = AttrStackState{}; }
