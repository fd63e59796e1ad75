// Pop-up windows over the screen, stacked in the WindowSaveArea: each open window pushes a
// 13-byte WindowRecord and the image of the cells it covers; closing restores them.
#pragma once

#include <cstdint>

#include "platform/far_memory.h"

constexpr uint16_t WINDOW_SAVE_AREA_SIZE = 30000;

struct WindowsState {
    FarPtr window_save_area;        // set by allocate_window_area at start-up
    uint16_t window_area_used = 0;  // bytes of the area held by open windows
    FarPtr window_top;              // newest WindowRecord, null when none is open
};
extern WindowsState windows_state;

inline constexpr FarPtr& window_save_area = windows_state.window_save_area;
inline constexpr uint16_t& window_area_used = windows_state.window_area_used;
inline constexpr FarPtr& window_top = windows_state.window_top;

void open_window(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
void open_plain_window(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
void close_window();
void close_plain_window();

// The packed record as it lies in the area: previous and image as far pointers (offset word,
// then segment word), then left, top, right, bottom and a reserved 0 byte.
constexpr uint16_t WINDOW_RECORD_SIZE = 13;
enum : uint16_t {
    WINDOW_RECORD_PREVIOUS = 0,
    WINDOW_RECORD_IMAGE = 4,
    WINDOW_RECORD_LEFT = 8,
    WINDOW_RECORD_TOP = 9,
    WINDOW_RECORD_RIGHT = 10,
    WINDOW_RECORD_BOTTOM = 11,
    WINDOW_RECORD_RESERVED = 12,
};

struct WindowRecord {
    FarPtr previous;
    FarPtr image;
    uint8_t left = 0, top = 0, right = 0, bottom = 0, reserved = 0;
};

// The record at p, field by field.
WindowRecord read_window_record(FarPtr p);
