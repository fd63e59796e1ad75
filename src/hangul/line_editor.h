// The two line editors: a display name with Hangul input, and a file name.
#pragma once

#include <cstdint>

// Each returns 1 when the user accepted the edited text (left in buffer), 0 otherwise;
// max is the most bytes the text may hold.
uint16_t edit_hangul_line(const char* prompt, char* buffer, uint16_t max);
uint16_t edit_file_name(const char* prompt, char* buffer, uint16_t max);
