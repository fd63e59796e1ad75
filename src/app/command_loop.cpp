#include "app/command_loop.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/font_library.h"
#include "app/main_screen.h"
#include "files/file_dialog.h"
#include "files/paths.h"
#include "fonts/english_fonts.h"
#include "fonts/korean_font.h"
#include "hangul/line_editor.h"
#include "keyboard/input_mode.h"
#include "keyboard/keys.h"
#include "keyboard/tones.h"
#include "platform/dos_files.h"
#include "screen/driver_calls.h"
#include "screen/johab.h"
#include "screen/messages.h"
#include "screen/text.h"
#include "screen/windows.h"

namespace {

constexpr auto THREE_SET = fixed_text("세벌식");
constexpr auto TWO_SET = fixed_text("두벌식");
constexpr auto HANGUL_SAMPLE = fixed_text("아름다운 한글");
constexpr auto SAVING = fixed_text(" 목록을 저장합니다. ");
constexpr auto ASK_LEAVE = fixed_text(" 작업을 마치시겠습니까? ");
constexpr auto ASK_DELETE = fixed_text(" 목록에서 삭제 할까요? ");
constexpr auto LIST_FULL = fixed_text("자형 목록이 꽉찼습니다. 필요 없는 것을 지운 후 실행해 주세요.");
constexpr auto ASK_FILE = fixed_text("사용하실 자형의 이름을 써주세요.");
constexpr auto NOT_HERE = fixed_text("사용하실 자형은 '벡'이 들어있는 디렉토리에 있어야 합니다.");
constexpr auto ASK_NAME = fixed_text(" 새로운 자형 명을 적어주십쇼. ");
// The previous library, which the program had not read, was kept under a backup name.
constexpr auto BACKUP_KEPT = fixed_text(" 이전 목록은 ");
constexpr auto BACKUP_KEPT_TAIL = fixed_text(" 에 남겨 두었습니다. ");

constexpr const char* ENGLISH_SAMPLE = "abcdefghijklm";
constexpr uint16_t INFO_COL = 11;
constexpr uint16_t DISPLAY_NAME_MAX = 12;

uint16_t count_of(uint16_t area) { return font_list().count[area]; }
char* name_of(uint16_t area, uint16_t index) { return font_list().names[area][index]; }

// The slot's file name, terminated even when a damaged library left no zero in its 13 bytes.
void copy_slot_name(uint16_t area, uint16_t index, char* out) {
    std::memcpy(out, name_of(area, index), FONT_NAME_SIZE - 1);
    out[FONT_NAME_SIZE - 1] = 0;
}

uint16_t load_font_of(uint16_t area, const char* file_name) {
    return area == 0 ? load_korean_font(file_name) : load_english_font(file_name);
}

// Shows the system's error text when the font cannot be loaded.
uint16_t load_font_or_say_why(uint16_t area, const char* file_name) {
    dos_errno = 0;
    if (load_font_of(area, file_name) == 1) return 1;
    // A file that opens and reads but has no font's length leaves no error number, and the
    // runtime's text for 0 would read as success.
    if (dos_errno == 0) dos_errno = EINVAL;
    show_error();
    return 0;
}

void draw_information(uint16_t a, uint16_t s) {
    drv_attribute = 0;
    char name[FONT_NAME_SIZE];
    copy_slot_name(a, s, name);
    static_assert(CURRENT_FILE_NAME_SIZE == FONT_NAME_SIZE);
    if (name[0] != 0) std::memcpy(current_file_name, name, FONT_NAME_SIZE);
    put_text(INFO_COL, 20, "            ");
    put_text(INFO_COL, 20, name);
    put_text(INFO_COL, 21, keyboard_layout == LAYOUT_THREE_SET ? THREE_SET.c_str() : TWO_SET.c_str());
    put_text(INFO_COL, 22, HANGUL_SAMPLE.c_str());
    put_text(INFO_COL, 23, ENGLISH_SAMPLE);
}

void invert_selection(uint16_t a) {
    uint16_t r = uint16_t(list_views[a].cursor + 2);
    drv_invert_region(list_areas[a].left, r, list_areas[a].right, r);
}

// True when the full path the file selector chose is file_name in the current directory.
bool in_current_directory(const char* chosen, const char* file_name) {
    char here[PATH_TEXT_SIZE];
    std::memcpy(here, file_name, std::strlen(file_name) + 1);
    return make_full_path(here) == 1 && std::strcmp(here, chosen) == 0;
}

// Down and Page down stop at the free row, or at slot 59 of a full list.
bool at_bottom(uint16_t s, uint16_t n) { return s == n || (s == FONT_SLOTS - 1 && n == FONT_SLOTS); }

void insert_font(uint16_t a, uint16_t s) {
    if (count_of(a) == FONT_SLOTS) {
        show_message(LIST_FULL.c_str());
        return;
    }
    char path[PATH_TEXT_SIZE] = {};
    std::strcpy(path, a == 0 ? "*.KOR" : "*.ENG");
    if (edit_file_name(ASK_FILE.c_str(), path, PATH_TEXT_SIZE - 1) != 1) return;
    if (select_file(path) != 1) return;
    char file_name[FONT_NAME_SIZE] = {};
    // The file chosen must be the current directory's own: a file of the same name there is
    // another font than the one chosen in a subdirectory.
    if (font_file_name_of(path, file_name) != 1 || !in_current_directory(path, file_name) || !dos_exists(file_name)) {
        show_message(NOT_HERE.c_str());
        return;
    }
    // A file that is no font of its list is refused with the reason, as F10 refuses it.
    if (load_font_or_say_why(a, file_name) != 1) return;

    char display_name[DISPLAY_NAME_MAX + 1] = {};
    if (a == 0) {
        hangul_mode = 1;
    } else {
        // The English list starts from the file's name without its extension.
        const char* dot = std::strchr(file_name, '.');
        size_t len = dot ? size_t(dot - file_name) : std::strlen(file_name);
        std::memcpy(display_name, file_name, len);
    }
    if (edit_hangul_line(ASK_NAME.c_str(), display_name, DISPLAY_NAME_MAX) != 1) {
        draw_list();
        return;
    }
    if (open_entry_gap(a, s) != 1) return;
    // Only the name and its terminator change: the bytes behind it keep what the slot held.
    std::memcpy(name_of(a, s), file_name, std::strlen(file_name) + 1);
    make_picture(s, uint16_t(list_views[a].cursor + 2), display_name);
    draw_list();
}

// An entry whose font cannot be loaded (gone from the directory since the library was saved,
// cut short, unreadable) says why, as F10 does: silence would leave the samples in the
// previous font with no word that the key failed.
void load_selected(uint16_t a, uint16_t s) {
    char name[FONT_NAME_SIZE];
    copy_slot_name(a, s, name);
    if (name[0] != 0) load_font_or_say_why(a, name);
}

void rename_entry(uint16_t a, uint16_t s) {
    char name[FONT_NAME_SIZE];
    copy_slot_name(a, s, name);
    if (load_font_or_say_why(a, name) != 1) return;
    char display_name[DISPLAY_NAME_MAX + 1] = {};
    if (edit_hangul_line(ASK_NAME.c_str(), display_name, DISPLAY_NAME_MAX) != 1) return;
    make_picture(s, uint16_t(list_views[a].cursor + 2), display_name);
}

void save_library() {
    open_message_window(SAVING.c_str());
    if (save_font_library() != 1) show_error();
    close_window();
    if (library_backup_name[0] != 0) {
        char text[sizeof BACKUP_KEPT.johab.bytes + sizeof BACKUP_KEPT_TAIL.johab.bytes + FONT_NAME_SIZE];
        std::snprintf(text, sizeof text, "%s%s%s", BACKUP_KEPT.c_str(), library_backup_name,
                      BACKUP_KEPT_TAIL.c_str());
        show_message(text);
    }
}

bool confirm_leave() {
    uint16_t answer = 0;
    return ask_yes_no(ASK_LEAVE.c_str(), &answer) == 1 && answer == 1;
}

void delete_selected(uint16_t a, uint16_t s) {
    uint16_t answer = 1;
    if (ask_yes_no(ASK_DELETE.c_str(), &answer) == 1 && answer == 1) delete_entry(a, s);
    draw_list();
}

}  // namespace

const CommandLoopText COMMAND_LOOP_TEXTS[] = {
    THREE_SET, TWO_SET,  HANGUL_SAMPLE, SAVING,   ASK_LEAVE,   ASK_DELETE,
    LIST_FULL, ASK_FILE, NOT_HERE,      ASK_NAME, BACKUP_KEPT, BACKUP_KEPT_TAIL,
};
const uint16_t COMMAND_LOOP_TEXT_COUNT = sizeof COMMAND_LOOP_TEXTS / sizeof COMMAND_LOOP_TEXTS[0];

uint16_t font_file_name_of(const char* path, char* out) {
    out[0] = 0;
    char drive[DRIVE_SIZE], directory[PATH_TEXT_SIZE], name[PATH_TEXT_SIZE], extension[PATH_TEXT_SIZE];
    if (split_path(path, drive, directory, name, extension) != 1 || name[0] == 0) return 0;
    char joined[FONT_NAME_SIZE];
    if (join_path(joined, "", "", name, extension) != 1) return 0;
    std::memcpy(out, joined, FONT_NAME_SIZE);
    return 1;
}

void make_picture(uint16_t index, uint16_t row, const char* display_name) {
    uint16_t a = current_area;
    const ListArea& area = list_areas[a];
    drv_clear_region(area.left, row, area.right, row);
    drv_attribute = 1;
    put_text(area.left, row, display_name);
    drv_save_region(area.left, row, area.right, row, entry_picture(a, index));
}

void run_command_loop() {
    current_area = 1;
    draw_list();
    current_area = 0;
    draw_list();
    keyboard_layout = LAYOUT_THREE_SET;

    for (;;) {
        uint16_t a = current_area;
        uint16_t s = selected_index(a);
        uint16_t n = count_of(a);
        draw_information(a, s);
        drv_attribute = 1;
        invert_selection(a);
        get_key();
        uint16_t k = key_code;
        invert_selection(a);

        switch (k) {
        case KEY_CTRL_A: case KEY_CTRL_D: case KEY_CTRL_F: case KEY_TAB: case KEY_CTRL_S:
        case KEY_LEFT: case KEY_RIGHT:
            current_area = uint16_t(1 - current_area);
            break;
        case KEY_CTRL_E: case KEY_UP:
            if (s == 0) beep();
            else move_selection(uint16_t(s - 1));
            break;
        case KEY_CTRL_X: case KEY_SPACE: case KEY_DOWN:
            if (at_bottom(s, n)) beep();
            else move_selection(uint16_t(s + 1));
            break;
        case KEY_CTRL_C: case KEY_PGDN:
            if (at_bottom(s, n)) beep();
            else move_selection(uint16_t(s + 8));
            break;
        case KEY_CTRL_R: case KEY_PGUP:
            // Below 8 the step wraps around, and move_selection lands it on entry 0.
            if (s == 0) beep();
            else move_selection(uint16_t(s - 8));
            break;
        case KEY_HOME: move_selection(0); break;
        case KEY_END: move_selection(n); break;
        case KEY_CTRL_K:
            keyboard_layout = keyboard_layout == LAYOUT_TWO_SET ? LAYOUT_THREE_SET : LAYOUT_TWO_SET;
            break;
        case KEY_ENTER: load_selected(a, s); break;
        case KEY_CTRL_N: case KEY_INS: insert_font(a, s); break;
        case KEY_CTRL_G: case KEY_CTRL_Y: case KEY_DEL: delete_selected(a, s); break;
        case KEY_F10: rename_entry(a, s); break;
        case KEY_F2: save_library(); break;
        case KEY_ESC: case KEY_ALT_X:
            if (confirm_leave()) return;
            break;
        default: break;
        }
    }
}
