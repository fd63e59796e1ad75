// How many columns a terminal gives a character: two for East Asian wide and full-width
// characters (Hangul among them), one or two for the ambiguous ones (box drawing, Greek,
// most symbols) depending on the terminal's setting, which the back end measures, one for
// the rest.
#pragma once

#include <cstdint>
#include <string>

bool east_asian_ambiguous(uint32_t code_point);
bool east_asian_wide(uint32_t code_point);
// ambiguous_columns: 1 or 2, as the terminal draws ambiguous characters.
int terminal_columns(uint32_t code_point, int ambiguous_columns);

uint32_t utf8_first_code_point(const std::string& text);
std::string utf8_of_code_point(uint32_t code_point);
