/*
 * Draws the key help and labels on the left and the two list columns on the right, and keeps the
 * selection within the visible rows. Drawing a list and moving in it both work on current_area, so
 * a caller sets that first. The selection bar is not drawn here: the command loop inverts the row
 * around each key wait, and move_selection runs while the bar is off.
 */
#include "app/main_screen.h"

#include <cstdio>

#include "app/font_library.h"
#include "screen/driver_calls.h"
#include "screen/johab.h"
#include "screen/text.h"
#include "screen/video_driver.h"

// The header's list_areas, list_views and current_area are references into this object, so
// assigning a fresh state resets them too, with the bottom rows back at 0.
constinit MainScreenState main_screen_state;

namespace {

// The texts, converted to Johab at compile time.
constexpr auto TITLE = fixed_text(" 벡 자형 목록 관리기 1.2");
constexpr auto BOX_TOP = fixed_text("┎─사용글쇠──────┒");
constexpr auto BOX_GAP = fixed_text("┃                      ┃");
constexpr auto KEYS_AREA = fixed_text("┃  좌우  : 영역 전환   ┃");
constexpr auto KEYS_FONT = fixed_text("┃  상하  : 자형 전환   ┃");
constexpr auto KEYS_INSERT = fixed_text("┃  Ctrl-N: 자형명 삽입 ┃");
constexpr auto KEYS_DELETE = fixed_text("┃  Ctrl-Y: 자형명 삭제 ┃");
constexpr auto KEYS_LOAD = fixed_text("┃  Enter : 자형 읽음   ┃");
constexpr auto KEYS_RENAME = fixed_text("┃  F10   : 이름 바꿈   ┃");
constexpr auto KEYS_LAYOUT = fixed_text("┃  Ctrl-K: 세벌/두벌   ┃");
constexpr auto KEYS_SAVE = fixed_text("┃  F2    : 일단 저장   ┃");
constexpr auto KEYS_LEAVE = fixed_text("┃  AltX  : 작업 마침   ┃");
constexpr auto BOX_BOTTOM = fixed_text("┖───────────┚");
constexpr auto LABEL_FILE = fixed_text("  화일명 :");
constexpr auto LABEL_LAYOUT = fixed_text("  글쇠판 :");
constexpr auto LABEL_SAMPLE = fixed_text("  본보기 :");

constexpr MainScreenText on_row(uint16_t row, FixedTextRef text) { return {row, text.johab, text.utf8}; }

}  // namespace

// The labels on rows 20 to 22 end before column 11, where the command loop writes their values.
const MainScreenText MAIN_SCREEN_TEXTS[] = {
    on_row(0, TITLE),
    on_row(2, BOX_TOP),     on_row(3, BOX_GAP),
    on_row(4, KEYS_AREA),   on_row(5, KEYS_FONT),   on_row(6, BOX_GAP),
    on_row(7, KEYS_INSERT), on_row(8, KEYS_DELETE), on_row(9, BOX_GAP),
    on_row(10, KEYS_LOAD),  on_row(11, BOX_GAP),
    on_row(12, KEYS_RENAME), on_row(13, KEYS_LAYOUT), on_row(14, BOX_GAP),
    on_row(15, KEYS_SAVE),  on_row(16, BOX_GAP),
    on_row(17, KEYS_LEAVE), on_row(18, BOX_BOTTOM),
    on_row(20, LABEL_FILE), on_row(21, LABEL_LAYOUT), on_row(22, LABEL_SAMPLE),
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
    // Fills rows 2 to last_row - 2: with last_row 24, i runs from 0 to 20. Rows from entry n on
    // are blanked, which also wipes a deleted last entry.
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
    // Index n, the free row behind the last entry, can be selected so that a font can be inserted
    // there; a full list has no such row and stops at 59.
    if (k > n) k = n;
    if (n == FONT_SLOTS && k > FONT_SLOTS - 1) k = FONT_SLOTS - 1;
    uint16_t last_offset = uint16_t(last_row - 4);
    if (k < view.top) {
        // With top 10 and cursor 5, target 3 gives top 0 and cursor 3, while target 7 gives top 7
        // and cursor 0.
        if (k < view.cursor) {
            view.top = 0;
            view.cursor = k;
        } else {
            view.cursor = 0;
            view.top = k;
        }
        draw_list();
    } else if (k <= uint16_t(view.top + last_offset)) {
        // The target is already on screen, so no redraw is needed.
        view.cursor = uint16_t(k - view.top);
    } else {
        // The target lands on the last visible row: with last_row 24, k 30 gives cursor 20 and top
        // 10.
        view.cursor = last_offset;
        view.top = uint16_t(k - view.cursor);
        draw_list();
    }
}
