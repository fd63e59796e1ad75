// The file name of the font list's current entry, kept by the command loop; the file selector
// opens its list just after that file.
#pragma once

constexpr int CURRENT_FILE_NAME_SIZE = 13;

struct CurrentFileState {
    char current_file_name[CURRENT_FILE_NAME_SIZE] = {};  // "" until the loop has set it
};
extern CurrentFileState current_file_state;

inline constexpr char (&current_file_name)[CURRENT_FILE_NAME_SIZE] = current_file_state.current_file_name;
