#include "app/main_screen.h"

#include <cstdio>

#include "app/font_library.h"
#include "screen/driver_calls.h"
#include "screen/johab.h"
#include "screen/text.h"
#include "screen/video_driver.h"

constinit MainScreenState main_screen_state;

namespace {

// Each row's text, converted to Johab at compile time.
constexpr auto ROW_0 = fixed_text(" 벡 자형 목록 관리기 1.2");
constexpr auto ROW_2 = fixed_text("┎─사용글쇠──────┒");
constexpr auto ROW_3 = fixed_text("┃                      ┃");
constexpr auto ROW_4 = fixed_text("┃  좌우  : 영역 전환   ┃");
constexpr auto ROW_5 = fixed_text("┃  상하  : 자형 전환   ┃");
constexpr auto ROW_6 = fixed_text("┃                      ┃");
constexpr auto ROW_7 = fixed_text("┃  Ctrl-N: 자형명 삽입 ┃");
constexpr auto ROW_8 = fixed_text("┃  Ctrl-Y: 자형명 삭제 ┃");
constexpr auto ROW_9 = fixed_text("┃                      ┃");
constexpr auto ROW_10 = fixed_text("┃  Enter : 자형 읽음   ┃");
constexpr auto ROW_11 = fixed_text("┃                      ┃");
constexpr auto ROW_12 = fixed_text("┃  F10   : 이름 바꿈   ┃");
constexpr auto ROW_13 = fixed_text("┃  Ctrl-K: 세벌/두벌   ┃");
constexpr auto ROW_14 = fixed_text("┃                      ┃");
constexpr auto ROW_15 = fixed_text("┃  F2    : 일단 저장   ┃");
constexpr auto ROW_16 = fixed_text("┃                      ┃");
constexpr auto ROW_17 = fixed_text("┃  AltX  : 작업 마침   ┃");
constexpr auto ROW_18 = fixed_text("┖───────────┚");
constexpr auto ROW_20 = fixed_text("  화일명 :");
constexpr auto ROW_21 = fixed_text("  글쇠판 :");
constexpr auto ROW_22 = fixed_text("  본보기 :");

}  // namespace

const MainScreenText MAIN_SCREEN_TEXTS[] = {
    {0, ROW_0.c_str(), ROW_0.utf8},
    {2, ROW_2.c_str(), ROW_2.utf8},
    {3, ROW_3.c_str(), ROW_3.utf8},
    {4, ROW_4.c_str(), ROW_4.utf8},
    {5, ROW_5.c_str(), ROW_5.utf8},
    {6, ROW_6.c_str(), ROW_6.utf8},
    {7, ROW_7.c_str(), ROW_7.utf8},
    {8, ROW_8.c_str(), ROW_8.utf8},
    {9, ROW_9.c_str(), ROW_9.utf8},
    {10, ROW_10.c_str(), ROW_10.utf8},
    {11, ROW_11.c_str(), ROW_11.utf8},
    {12, ROW_12.c_str(), ROW_12.utf8},
    {13, ROW_13.c_str(), ROW_13.utf8},
    {14, ROW_14.c_str(), ROW_14.utf8},
    {15, ROW_15.c_str(), ROW_15.utf8},
    {16, ROW_16.c_str(), ROW_16.utf8},
    {17, ROW_17.c_str(), ROW_17.utf8},
    {18, ROW_18.c_str(), ROW_18.utf8},
    {20, ROW_20.c_str(), ROW_20.utf8},
    {21, ROW_21.c_str(), ROW_21.utf8},
    {22, ROW_22.c_str(), ROW_22.utf8},
};
const uint16_t MAIN_SCREEN_TEXT_COUNT = sizeof MAIN_SCREEN_TEXTS / sizeof MAIN_SCREEN_TEXTS[0];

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
