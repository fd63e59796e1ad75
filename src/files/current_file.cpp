#include "files/current_file.h"

// Alone in its file: the command loop writes it, the file selector reads it.
constinit CurrentFileState current_file_state;
