/*
 * Runs the file selector, from a typed path to a chosen file. select_file splits the text into
 * directory, name pattern and extensions, then calls show_directory again for as long as a
 * subdirectory is chosen. show_directory fills the shared listing and hands it to run_file_dialog,
 * which takes an exact name at once or loops over keys. The parts talk through shared state:
 * selected_entry carries the choice, current_path the next directory, and key_code decides when
 * the key loop ends.
 */
#include "files/file_dialog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/capital.h"
#include "files/current_file.h"
#include "files/extensions.h"
#include "hangul/line_editor.h"
#include "keyboard/keys.h"
#include "keyboard/tones.h"
#include "platform/dos_files.h"
#include "screen/attr_stack.h"
#include "screen/driver_calls.h"
#include "screen/messages.h"
#include "screen/text.h"
#include "screen/video_driver.h"
#include "screen/windows.h"

constinit FileDialogState file_dialog_state;

namespace {

// The list window spans last_col - 25 to last_col - 2; inside its border that leaves 22 columns.
constexpr uint16_t ROW_WIDTH = 22;
constexpr uint16_t PAGE = 8;

// The loop stops at the first difference or at the end of a, so the last comparison is true only
// when both texts end there.
bool same_name(const char* a, const char* b) {
    for (; *a && capital(*a) == capital(*b); ++a, ++b) {
    }
    return capital(*a) == capital(*b);
}

// Closes in the reverse order of opening: the list window, if one was opened, then the two one-row
// windows of select_file.
void close_call_windows() {
    if (dialog_open == 1) close_window();
    close_plain_window();
    close_plain_window();
}

void draw_key_line() {
    char line[sizeof FILE_KEY_LINE.bytes];
    std::memcpy(line, FILE_KEY_LINE.c_str(), sizeof line);
    put_text_centered(last_row, line);
}

// The message box leaves drv_attribute at 0; the list window draws with 1. The Return or Esc
// that closed the box must not end the dialog, as after the question: the dialog goes on.
void show_error_in_window() {
    show_error();
    drv_attribute = 1;
    key_code = KEY_DEL;  // rewrites key_code for run_file_dialog's loop: Del ends no dialog
}

// With list_top 10 and list_row 3 the cursor is on entry 13.
uint16_t current_index() { return uint16_t(list_top + list_row); }

// Works as a toggle: the key loop calls it before and after waiting for a key, so the bar is gone
// before act_on_key moves the cursor or repaints. List row 0 lies on screen row 2, below the
// window's top border.
void invert_bar() {
    drv_invert_region(uint16_t(last_col - 24), uint16_t(list_row + 2), uint16_t(last_col - 3), uint16_t(list_row + 2));
}

// The exact-name shortcut: a typed name without wildcards that names a subdirectory, or the
// only file of the listing, is chosen without showing the list.
bool shortcut(const char* pattern) {
    uint16_t files = uint16_t(entry_count - dir_count);
    for (uint16_t i = 0; i < entry_count; ++i) {
        const DirEntry& e = dir_listing[i];
        if (e.is_directory == 1) {
            if (!same_name(e.name, pattern)) continue;
        } else {
            // With several files none is taken, even if one has the typed name, since it may exist
            // with more than one extension.
            if (files != 1) continue;
            char drive[DRIVE_SIZE], dir[PATH_TEXT_SIZE], name[PATH_TEXT_SIZE], ext[PATH_TEXT_SIZE];
            split_path(e.name, drive, dir, name, ext);
            // The list holds extensions without their dot. They are compared literally here, so a
            // listed K* does not accept KOR.
            if (!same_name(name, pattern) || has_extension(ext[0] == '.' ? ext + 1 : ext) != 1) continue;
        }
        selected_entry = e;
        return true;
    }
    return false;
}

void preselect() {
    char drive[DRIVE_SIZE], dir[PATH_TEXT_SIZE], name[PATH_TEXT_SIZE], ext[PATH_TEXT_SIZE], wanted[PATH_TEXT_SIZE];
    char current[CURRENT_FILE_NAME_SIZE];
    // Bounded to 12 characters, so a name that fills its buffer without a closing zero is still
    // read within it.
    size_t length = strnlen(current_file_name, CURRENT_FILE_NAME_SIZE - 1);
    std::memcpy(current, current_file_name, length);
    current[length] = 0;
    split_path(current, drive, dir, name, ext);
    join_path(wanted, "", "", name, ext);
    for (uint16_t i = 0; i < entry_count; ++i) {
        if (same_name(dir_listing[i].name, wanted)) {
            // The entry after the match. If the match is the last entry, move_file_cursor brings
            // the index back to it. The explicit painting is needed because a move within the
            // visible rows paints nothing.
            move_file_cursor(uint16_t(i + 1));
            paint_file_list();
            return;
        }
    }
    move_file_cursor(0);
    paint_file_list();
}

void letter_jump() {
    char letter = capital(char(key_char));
    uint16_t cur = current_index();
    for (uint16_t step = 1; step <= entry_count; ++step) {
        // Starts after the cursor and wraps round: with 5 entries and the cursor on 3 the order is
        // 4, 0, 1, 2. Repeating a letter therefore steps through the names that begin with it.
        uint16_t i = uint16_t((cur + step) % entry_count);
        if (i == cur) return;
        if (dir_listing[i].name[0] == letter) {
            move_file_cursor(i);
            return;
        }
    }
}

void delete_current() {
    uint16_t cur = current_index();
    if (dir_listing[cur].is_directory == 1) {
        beep();
        return;
    }
    uint16_t answer = 1;
    uint16_t answered = ask_yes_no(DELETE_FILE_QUESTION.c_str(), &answer);
    // The Return or Esc that answered the question must not end the dialog: rewrites key_code
    // for run_file_dialog's loop to the Del that asked it.
    key_code = KEY_DEL;
    if (answered != 1 || answer != 1) return;
    char file[PATH_TEXT_SIZE];
    // The stored name already includes its extension, hence the empty last part.
    if (join_path(file, path_drive, path_dir, dir_listing[cur].name, "") != 1) {
        dos_errno = ENAMETOOLONG;
        show_error_in_window();
        return;
    }
    if (!dos_delete(file)) {
        show_error_in_window();
        return;
    }
    // Closing the gap keeps the sorted order and leaves the directories at the end. dir_count
    // stays as it is, since only files get this far.
    for (uint16_t i = cur; i + 1 < entry_count; ++i) dir_listing[i] = dir_listing[i + 1];
    --entry_count;
    paint_file_list();
    // After deleting entry 4 of 0-4, entry_count is 4 and the cursor steps back to 3. Otherwise
    // the next entry has moved up under the cursor.
    if (entry_count == 0) key_code = KEY_ESC;  // rewrites key_code: an empty list ends the dialog
    else if (cur == entry_count) move_file_cursor(uint16_t(cur - 1));
    else move_file_cursor(cur);
}

void act_on_key() {
    uint16_t cur = current_index();
    // Needs at least one entry, or this would wrap to 65,535. run_file_dialog refuses an empty
    // list, and delete_current ends the loop when it empties one.
    uint16_t last = uint16_t(entry_count - 1);
    switch (key_code) {
    case KEY_DOWN: case KEY_CTRL_X: case KEY_SPACE:
        if (cur == last) beep();
        else move_file_cursor(uint16_t(cur + 1));
        return;
    case KEY_UP: case KEY_CTRL_E:
        if (cur == 0) beep();
        else move_file_cursor(uint16_t(cur - 1));
        return;
    case KEY_PGDN: case KEY_CTRL_C:
        // The target may lie past the end; move_file_cursor limits it to the last entry.
        if (cur == last) beep();
        else move_file_cursor(uint16_t(cur + PAGE));
        return;
    case KEY_PGUP: case KEY_CTRL_R:
        // From entry 3 the subtraction wraps to 65,531, which move_file_cursor turns into 0.
        if (cur == 0) beep();
        else move_file_cursor(uint16_t(cur - PAGE));
        return;
    case KEY_HOME: move_file_cursor(0); return;
    case KEY_END: move_file_cursor(last); return;
    case KEY_ENTER: selected_entry = dir_listing[cur]; return;
    case KEY_DEL: case KEY_CTRL_Y: case KEY_CTRL_G: delete_current(); return;
    default: break;
    }
    bool letter = (key_char >= 'A' && key_char <= 'Z') || (key_char >= 'a' && key_char <= 'z');
    if (key_extended == 0 && letter) letter_jump();
}

// The top row: drive, directory, name pattern and every extension, shortened with "..." once
// it passes 75 characters, cut to 79.
void build_display_text() {
    char text[PATH_TEXT_SIZE];
    join_path(text, path_drive, path_dir, name_pattern, ".");  // at most 2 + 65 + 8 + 1 characters
    size_t n = std::strlen(text);
    auto put = [&](const char* s) {
        while (*s && n + 1 < PATH_TEXT_SIZE) text[n++] = *s++;
        text[n] = 0;
    };
    for (uint16_t k = 0; k < extension_count; ++k) {
        if (n > 75) {
            put(k == 0 ? "..." : ";...");
        } else {
            if (k > 0) put(";");
            put(extension_list[k]);
        }
    }
    // Replaces the path with the text for display, so path_drive and path_dir must have been
    // filled before this runs.
    std::memcpy(current_path, text, n + 1);
}

// One directory: read, show and run the list. 1 when a file was chosen, 0 when the call ends
// without one, 2 when a subdirectory was chosen (its path is in current_path).
uint16_t show_directory(uint16_t caller_attribute) {
    if (make_full_path(current_path) != 1) {
        show_error();
        return 0;
    }
    char dir[PATH_TEXT_SIZE], name[PATH_TEXT_SIZE], ext[PATH_TEXT_SIZE];
    // The name and extension found here are not used: the search goes by name_pattern and the
    // extension list, which stay the same from one directory to the next.
    split_path(current_path, path_drive, dir, name, ext);
    // path_dir is smaller than the local buffer, so the length is tested before the copy.
    if (std::strlen(dir) >= PATH_DIR_SIZE) {
        dos_errno = ENAMETOOLONG;
        show_error();
        return 0;
    }
    std::memcpy(path_dir, dir, std::strlen(dir) + 1);

    build_display_text();
    drv_attribute = caller_attribute;
    drv_clear_region(0, 0, last_col, 0);
    put_text(0, 0, current_path);

    reset_listing();
    for (uint16_t k = 0; k < extension_count; ++k) {
        // The dot, up to 3 characters and the closing zero fit in these 6 bytes. The empty
        // extension leaves just ".", which finds files without one.
        char extension[EXTENSION_SIZE + 1] = ".";
        std::strcat(extension, extension_list[k]);
        if (list_files(path_drive, path_dir, name_pattern, extension) != 1) {
            show_error();
            return 0;
        }
    }
    if (list_directories(path_drive, path_dir) != 1 || entry_count == 0) {
        show_error();
        return 0;
    }
    sort_listing();
    if (run_file_dialog(name_pattern) != 1) return 0;

    if (join_path(current_path, path_drive, path_dir, selected_entry.name, "") != 1) {
        dos_errno = ENAMETOOLONG;
        show_error();
        return 0;
    }
    if (selected_entry.is_directory != 1) return 1;
    size_t n = std::strlen(current_path);
    // Room is needed for the backslash and the closing zero.
    if (n + 1 >= PATH_TEXT_SIZE) {
        dos_errno = ENAMETOOLONG;
        show_error();
        return 0;
    }
    // Ending in a backslash, the text is all directory when the next round splits it, and the
    // chosen name is not taken for a file.
    current_path[n] = '\\';
    current_path[n + 1] = 0;
    return 2;
}

}  // namespace

// path must be a writable buffer of PATH_TEXT_SIZE bytes. It is turned into capitals in place even
// if nothing is chosen, and receives the full path only when the result is 1.
uint16_t select_file(char* path) {
    uint16_t caller_attribute = drv_attribute;
    open_plain_window(0, 0, last_col, 0);
    open_plain_window(0, last_row, last_col, last_row);

    path[PATH_TEXT_SIZE - 1] = 0;
    // Judged on the whole text, so a wildcard in a later extension also turns the shortcut off.
    exact_name = std::strpbrk(path, "?*") ? 0 : 1;
    dialog_open = 0;
    for (char* p = path; *p; ++p) *p = capital(*p);

    const char* semicolon = std::strchr(path, ';');
    // For "C:\\X\\*.KOR;TXT" the path part ends at KOR, and TXT joins the extension list after it.
    size_t typed = semicolon ? size_t(semicolon - path) : std::strlen(path);
    std::memcpy(current_path, path, typed);
    current_path[typed] = 0;

    clear_extensions();
    char name[10], ext[6];
    split_path(current_path, path_drive, path_dir, name, ext);
    add_extensions(ext[0] == '.' ? ext + 1 : ext);
    if (semicolon) add_extensions(semicolon + 1);
    // A name longer than DOS allows is cut the way the DOS search cuts it.
    const char* pattern = name[0] ? name : "*";
    size_t pattern_length = strnlen(pattern, NAME_PATTERN_SIZE - 1);
    std::memcpy(name_pattern, pattern, pattern_length);
    name_pattern[pattern_length] = 0;

    uint16_t result;
    // Each round takes its directory from current_path. dialog_open stays 1 between rounds, so the
    // list window is opened only once.
    while ((result = show_directory(caller_attribute)) == 2) {
    }
    close_call_windows();
    if (result == 1) {
        std::memcpy(path, current_path, std::strlen(current_path) + 1);
        make_full_path(path);
    }
    drv_attribute = caller_attribute;
    return result;
}

uint16_t run_file_dialog(const char* pattern) {
    if (entry_count == 0) return 0;
    // Returns before attr_push, so the attribute stack stays balanced.
    if (exact_name == 1 && shortcut(pattern)) return 1;

    attr_push(drv_attribute);
    drv_attribute = 1;
    if (dialog_open == 0) {
        drv_attribute = 0;
        drv_clear_region(0, last_row, last_col, last_row);
        draw_key_line();
        drv_attribute = 1;
        open_window(uint16_t(last_col - 25), 1, uint16_t(last_col - 2), uint16_t(last_row - 1));
        dialog_open = 1;
        // The window's shadow has covered part of the bottom row.
        drv_attribute = 0;
        draw_key_line();
        drv_attribute = 1;
    }
    // Set before preselect, because move_file_cursor works from the current position, which may be
    // left from another directory.
    list_top = 0;
    list_row = 0;
    preselect();

    do {
        invert_bar();
        get_key();
        classify_command_key();
        invert_bar();
        act_on_key();
    } while (key_code != KEY_ENTER && key_code != KEY_ESC && command_key == 0);

    // Pairs with the push above; the loop has no other way out. Leaving by a command key other
    // than Enter returns 0, like Esc.
    drv_attribute = attr_pop();
    return key_code == KEY_ENTER ? 1 : 0;
}

void move_file_cursor(uint16_t i) {
    if (i == current_index()) return;
    // Must come before the limit below, which would send a wrapped index to the last entry instead
    // of the first.
    if (i > entry_count + 100) i = 0;  // a step back past the first entry wraps to a large number
    if (i >= entry_count) i = uint16_t(entry_count - 1);
    // The highest row index, not the number of rows: last_row 24 gives 20, so 21 entries are
    // visible.
    uint16_t rows = uint16_t(last_row - 4);
    if (i < list_top) {
        // Near the start the list goes back to its top: for i = 3 with list_row 10, entry 0 is
        // shown first and the cursor is on row 3. Otherwise entry i becomes the top row.
        if (i < list_row) {
            list_top = 0;
            list_row = i;
        } else {
            list_row = 0;
            list_top = i;
        }
        paint_file_list();
    } else if (i <= list_top + rows) {
        list_row = uint16_t(i - list_top);
    } else {
        // Scrolls just far enough to put i on the bottom row: with rows 20, entry 30 gives
        // list_top 10.
        list_row = rows;
        list_top = uint16_t(i - list_row);
        paint_file_list();
    }
}

void paint_file_list() {
    for (uint16_t r = 0; r <= uint16_t(last_row - 4); ++r) {
        uint16_t index = uint16_t(list_top + r);
        // Rows past the last entry stay empty and are padded to blanks, which wipes what an
        // earlier painting left there.
        char text[ROW_WIDTH + 1] = "";
        if (index < entry_count) {
            const DirEntry& e = dir_listing[index];
            text[0] = ' ';
            std::memcpy(text + 1, e.name, strnlen(e.name, sizeof e.name - 1) + 1);
            if (e.is_directory == 1) {
                std::strcat(text, "\\");
            } else {
                pad_with_spaces(text, 15);
                char size[16];
                // Normally 7 characters, which with the 15 before them make up ROW_WIDTH. A size
                // of -32,768 would take 8 and overrun text, so a 7-character filler replaces it.
                int n = std::snprintf(size, sizeof size, "%5dK ", int(e.size_kb));
                std::strcat(text, n > 7 ? "?????? " : size);
            }
        }
        pad_with_spaces(text, ROW_WIDTH);
        for (uint16_t k = 0; k < ROW_WIDTH; ++k)
            drv_put_char(uint16_t(last_col - 24 + k), uint16_t(r + 2), uint8_t(text[k]));
    }
}
