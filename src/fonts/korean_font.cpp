#include "fonts/korean_font.h"

#include "platform/dos_files.h"

// Accepts the four sizes; composing the glyph table comes with the font loaders.
uint16_t load_korean_font(const char* path) {
    DosHandle file = dos_open_read(path);
    if (file == DOS_NO_HANDLE) return 0;
    int32_t length = dos_file_length(file);
    dos_close(file);
    return (length == 12800 || length == 11520 || length == 15584 || length == 29184) ? 1 : 0;
}
