#include "files/current_file.h"

// Alone in its file: the command loop writes it, the file selector reads it.
char current_file_name[CURRENT_FILE_NAME_SIZE] = {};
