#include "hangul/line_editor.h"

// The editors come with the Hangul text entry; until then every edit is cancelled.
uint16_t edit_hangul_line(const char*, char*, uint16_t) { return 0; }
uint16_t edit_file_name(const char*, char*, uint16_t) { return 0; }
