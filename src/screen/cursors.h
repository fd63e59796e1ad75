// The blinking-cursor waits: each returns, cursor hidden, as soon as a key is available.
#pragma once

#include <cstdint>

void blink_hangul_cursor(uint16_t col, uint16_t row);
void blink_hangul_cursor_wide(uint16_t col, uint16_t row);
void blink_english_cursor(uint16_t col, uint16_t row);
void blink_english_cursor_wide(uint16_t col, uint16_t row);
