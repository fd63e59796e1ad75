#include "files/file_dialog.h"

// The selector comes with the file-selection work; until then nothing is chosen.
uint16_t select_file(char*) { return 0; }
