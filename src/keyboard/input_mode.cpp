/*
 * Defines the single object that hangul_mode and keyboard_layout refer to.
 */
#include "keyboard/input_mode.h"

constinit InputModeState input_mode_state;
