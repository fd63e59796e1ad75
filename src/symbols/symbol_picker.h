// The symbol picker: seven pages of two-byte symbols.
#pragma once

#include <cstdint>

// The chosen symbol (first byte in the low 8 bits), or 0 when none was chosen.
uint16_t pick_symbol();
