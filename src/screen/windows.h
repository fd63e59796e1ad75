// Pop-up windows over the screen, stacked in the WindowSaveArea: each open window pushes a
// 13-byte WindowRecord and the image of the cells it covers; closing restores them.
#pragma once

#include <cstdint>

#include "platform/far_memory.h"

constexpr uint16_t WINDOW_SAVE_AREA_SIZE = 30000;

extern FarPtr window_save_area;     // set by allocate_window_area at start-up
extern uint16_t window_area_used;   // bytes of the area held by open windows
extern FarPtr window_top;           // newest WindowRecord, null when none is open

void open_window(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
void open_plain_window(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
void close_window();
void close_plain_window();

void windows_reset();
