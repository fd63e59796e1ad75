// The main screen: title, key box, labels and the two list columns.
#pragma once

#include <cstdint>

struct ListArea {
    uint16_t left, top, right, bottom;
};

struct ListView {
    uint16_t top;     // entry shown on the first list row
    uint16_t cursor;  // row offset of the selection
};

extern ListArea list_areas[2];
extern ListView list_views[2];
extern uint16_t current_area;

void draw_main_screen();
void draw_list();
void move_selection(uint16_t target);

void main_screen_reset();
