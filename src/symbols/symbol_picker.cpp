#include "symbols/symbol_picker.h"

// The picker comes with the Hangul text entry; until then nothing is picked.
uint16_t pick_symbol() { return 0; }
