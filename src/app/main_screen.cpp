#include "app/main_screen.h"

ListArea list_areas[2] = {{32, 2, 43, 0}, {49, 2, 60, 0}};
ListView list_views[2] = {{0, 0}, {0, 0}};
uint16_t current_area = 0;

// The fixed screen and the list columns come with the font-list manager.
void draw_main_screen() {}
void draw_list() {}
void move_selection(uint16_t) {}

void main_screen_reset() {
    list_areas[0] = {32, 2, 43, 0};
    list_areas[1] = {49, 2, 60, 0};
    list_views[0] = list_views[1] = {0, 0};
    current_area = 0;
}
