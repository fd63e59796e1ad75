#include "app/main_screen.h"

#include <cstdio>

#include "app/font_library.h"
#include "screen/driver_calls.h"
#include "screen/johab.h"
#include "screen/text.h"
#include "screen/video_driver.h"

ListArea list_areas[2] = {{32, 2, 43, 0}, {49, 2, 60, 0}};
ListView list_views[2] = {{0, 0}, {0, 0}};
uint16_t current_area = 0;

namespace {

#define SCREEN_TEXT(row, text) {row, [] { static constexpr auto j = to_johab(text); return j.c_str(); }(), text}

}  // namespace

const MainScreenText MAIN_SCREEN_TEXTS[] = {
    SCREEN_TEXT(0, " 벡 자형 목록 관리기 1.2"),
    SCREEN_TEXT(2, "┎─사용글쇠──────┒"),
    SCREEN_TEXT(3, "┃                      ┃"),
    SCREEN_TEXT(4, "┃  좌우  : 영역 전환   ┃"),
    SCREEN_TEXT(5, "┃  상하  : 자형 전환   ┃"),
    SCREEN_TEXT(6, "┃                      ┃"),
    SCREEN_TEXT(7, "┃  Ctrl-N: 자형명 삽입 ┃"),
    SCREEN_TEXT(8, "┃  Ctrl-Y: 자형명 삭제 ┃"),
    SCREEN_TEXT(9, "┃                      ┃"),
    SCREEN_TEXT(10, "┃  Enter : 자형 읽음   ┃"),
    SCREEN_TEXT(11, "┃                      ┃"),
    SCREEN_TEXT(12, "┃  F10   : 이름 바꿈   ┃"),
    SCREEN_TEXT(13, "┃  Ctrl-K: 세벌/두벌   ┃"),
    SCREEN_TEXT(14, "┃                      ┃"),
    SCREEN_TEXT(15, "┃  F2    : 일단 저장   ┃"),
    SCREEN_TEXT(16, "┃                      ┃"),
    SCREEN_TEXT(17, "┃  AltX  : 작업 마침   ┃"),
    SCREEN_TEXT(18, "┖───────────┚"),
    SCREEN_TEXT(20, "  화일명 :"),
    SCREEN_TEXT(21, "  글쇠판 :"),
    SCREEN_TEXT(22, "  본보기 :"),
};
const uint16_t MAIN_SCREEN_TEXT_COUNT = sizeof MAIN_SCREEN_TEXTS / sizeof MAIN_SCREEN_TEXTS[0];

#undef SCREEN_TEXT

void draw_main_screen() {
    // The texts take the attribute the driver starts with; only the frames set it.
    for (const MainScreenText& t : MAIN_SCREEN_TEXTS) put_text(0, t.row, t.johab);
    drv_attribute = 1;
    draw_frame(30, 1, 45, uint16_t(last_row - 1));
    draw_frame(47, 1, 62, uint16_t(last_row - 1));
}

uint16_t selected_index(uint16_t area) {
    return uint16_t(list_views[area].top + list_views[area].cursor);
}

void draw_list() {
    uint16_t a = current_area;
    const ListArea& area = list_areas[a];
    uint16_t n = font_list().count[a];
    uint16_t t = list_views[a].top;
    drv_attribute = 1;
    char count_text[8];
    std::snprintf(count_text, sizeof count_text, "%2d", int(n));
    put_text(uint16_t(area.right - 2), 1, count_text);
    for (uint16_t i = 0; i <= uint16_t(last_row - 4); ++i) {
        uint16_t r = uint16_t(i + 2);
        uint16_t k = uint16_t(t + i);
        if (k < n) {
            drv_restore_region(area.left, r, area.right, r, entry_picture(a, k));
            drv_clear_region(uint16_t(area.left - 1), r, uint16_t(area.left - 1), r);
            drv_clear_region(uint16_t(area.right + 1), r, uint16_t(area.right + 1), r);
        } else {
            drv_clear_region(uint16_t(area.left - 1), r, uint16_t(area.right + 1), r);
        }
    }
}

void move_selection(uint16_t target) {
    uint16_t a = current_area;
    ListView& view = list_views[a];
    uint16_t n = font_list().count[a];
    uint16_t k = target;
    if (uint16_t(view.top + view.cursor) == k) return;
    // A target computed as a step before entry 0 wrapped around to a large number.
    if (k > uint16_t(n + 100)) k = 0;
    if (k > n) k = n;
    if (n == FONT_SLOTS && k > FONT_SLOTS - 1) k = FONT_SLOTS - 1;
    uint16_t last_offset = uint16_t(last_row - 4);
    if (k < view.top) {
        if (k < view.cursor) {
            view.top = 0;
            view.cursor = k;
        } else {
            view.cursor = 0;
            view.top = k;
        }
        draw_list();
    } else if (k <= uint16_t(view.top + last_offset)) {
        view.cursor = uint16_t(k - view.top);
    } else {
        view.cursor = last_offset;
        view.top = uint16_t(k - view.cursor);
        draw_list();
    }
}

void main_screen_reset() {
    list_areas[0] = {32, 2, 43, 0};
    list_areas[1] = {49, 2, 60, 0};
    list_views[0] = list_views[1] = {0, 0};
    current_area = 0;
}
