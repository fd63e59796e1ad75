#include "screen/attr_stack.h"

uint16_t attr_stack[ATTR_STACK_SIZE];
uint16_t attr_stack_top = 0;

uint16_t attr_push(uint16_t value) {
    if (attr_stack_top >= ATTR_STACK_SIZE) return 0;
    attr_stack[attr_stack_top++] = value;
    return 1;
}

uint16_t attr_pop() {
    if (attr_stack_top == 0) return 0;
    return attr_stack[--attr_stack_top];
}

void attr_stack_reset() {
    for (uint16_t& v : attr_stack) v = 0;
    attr_stack_top = 0;
}
