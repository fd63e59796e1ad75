// The two line editors: a display name with Hangul input, and a file name.
#pragma once

#include <cstdint>

// Each returns 1 when the user accepted the edited text (left in buffer), 0 otherwise;
// max is the most bytes the text may hold.
uint16_t edit_hangul_line(const char* prompt, char* buffer, uint16_t max);
uint16_t edit_file_name(const char* prompt, char* buffer, uint16_t max);

// Appends spaces to the string s up to n bytes and terminates it there; a string of n bytes
// or more is left as it is. Returns s.
char* pad_with_spaces(char* s, uint16_t n);
