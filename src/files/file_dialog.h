// The file selection dialog.
#pragma once

#include <cstdint>

// path holds a typed pattern on entry and the chosen file's full path on return (1), or is
// left as typed (0: cancelled). The buffer holds at least 80 bytes.
uint16_t select_file(char* path);
