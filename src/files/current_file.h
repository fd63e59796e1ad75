// The file name of the font list's current entry, kept by the command loop; the file selector
// opens its list just after that file.
#pragma once

constexpr int CURRENT_FILE_NAME_SIZE = 13;

extern char current_file_name[CURRENT_FILE_NAME_SIZE];
