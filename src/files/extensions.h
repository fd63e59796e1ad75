// The file extensions the file selector shows: up to 30 texts of at most 3 characters, no
// dot; the empty text stands for files without extension. No two are equal ignoring case.
#pragma once

#include <cstdint>

constexpr uint16_t EXTENSION_SLOTS = 30;
constexpr uint16_t EXTENSION_SIZE = 5;

// Empty at power-on.
struct ExtensionsState {
    char extension_list[EXTENSION_SLOTS][EXTENSION_SIZE] = {};
    uint16_t extension_count = 0;
};
extern ExtensionsState extensions_state;

inline constexpr char (&extension_list)[EXTENSION_SLOTS][EXTENSION_SIZE] = extensions_state.extension_list;
inline constexpr uint16_t& extension_count = extensions_state.extension_count;

void clear_extensions();
// Adds the ';'-separated items of text, each cut to 3 characters, skipping those already in
// the list, until the list is full.
void add_extensions(const char* text);
// 1 when text equals a member, letters a-z taken as capitals.
uint16_t has_extension(const char* text);
