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

// The two list columns, each with its view; the Korean list current at power-on. The areas'
// bottom rows are set at start-up, from the screen the driver reports.
struct MainScreenState {
    ListArea list_areas[2] = {{32, 2, 43, 0}, {49, 2, 60, 0}};
    ListView list_views[2] = {{0, 0}, {0, 0}};
    uint16_t current_area = 0;
};
extern MainScreenState main_screen_state;

inline constexpr ListArea (&list_areas)[2] = main_screen_state.list_areas;
inline constexpr ListView (&list_views)[2] = main_screen_state.list_views;
inline constexpr uint16_t& current_area = main_screen_state.current_area;

// The fixed texts, in Johab, with the rows they are drawn on, and the
// UTF-8 they are written from, so that tests can check them against iconv.
struct MainScreenText {
    uint16_t row;
    const char* johab;
    const char* utf8;
};
extern const MainScreenText MAIN_SCREEN_TEXTS[];
extern const uint16_t MAIN_SCREEN_TEXT_COUNT;

void draw_main_screen();
void draw_list();
void move_selection(uint16_t target);

// The selected index of an area: the view's top plus its cursor.
uint16_t selected_index(uint16_t area);
