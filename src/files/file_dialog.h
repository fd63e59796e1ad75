// The file selection dialog: a typed pattern becomes a listing of the matching files and the
// subdirectories, in a framed window at the right edge, in which the user moves, enters
// directories, deletes files and chooses one.
#pragma once

#include <cstdint>

#include "files/dir_listing.h"
#include "files/paths.h"
#include "screen/johab.h"

inline constexpr auto FILE_KEY_LINE = to_johab(" [RETURN] 선택       [DEL/CtrlY] 화일 지움      [ESC] 취소");
inline constexpr auto DELETE_FILE_QUESTION = to_johab(" 화일을 지울까요? ");

constexpr uint16_t PATH_DIR_SIZE = 66;     // a directory part of at most 65 characters
constexpr uint16_t NAME_PATTERN_SIZE = 9;  // a name part of at most 8 characters

// One call of select_file; all empty at power-on.
struct FileDialogState {
    char current_path[PATH_TEXT_SIZE] = {};    // the directory shown, then the chosen path
    char path_drive[DRIVE_SIZE] = {};          // its parts
    char path_dir[PATH_DIR_SIZE] = {};
    char name_pattern[NAME_PATTERN_SIZE] = {};
    uint16_t exact_name = 0;   // 1 when the typed name has no wildcards
    uint16_t dialog_open = 0;  // 1 once the list window is open
    uint16_t list_top = 0;     // entry on the first list row
    uint16_t list_row = 0;     // row of the bar
    DirEntry selected_entry = {};
};
extern FileDialogState file_dialog_state;

inline constexpr char (&current_path)[PATH_TEXT_SIZE] = file_dialog_state.current_path;
inline constexpr char (&path_drive)[DRIVE_SIZE] = file_dialog_state.path_drive;
inline constexpr char (&path_dir)[PATH_DIR_SIZE] = file_dialog_state.path_dir;
inline constexpr char (&name_pattern)[NAME_PATTERN_SIZE] = file_dialog_state.name_pattern;
inline constexpr uint16_t& exact_name = file_dialog_state.exact_name;
inline constexpr uint16_t& dialog_open = file_dialog_state.dialog_open;
inline constexpr uint16_t& list_top = file_dialog_state.list_top;
inline constexpr uint16_t& list_row = file_dialog_state.list_row;
inline constexpr DirEntry& selected_entry = file_dialog_state.selected_entry;

// path holds a typed pattern on entry (drive, directory, name, extension, then optionally
// ";EXT;EXT..."). Returns 1 with the chosen file's full path in path, or 0 when the user
// cancelled or an error was shown; path then holds the typed text in capitals. The buffer
// holds 80 bytes. The screen, the windows and drv_attribute are as before in both cases.
uint16_t select_file(char* path);
// The list in its window and its key loop over the current listing; 1 when an entry was
// chosen (in selected_entry).
uint16_t run_file_dialog(const char* pattern);
void paint_file_list();
void move_file_cursor(uint16_t index);
