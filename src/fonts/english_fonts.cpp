#include "fonts/english_fonts.h"

#include "platform/dos_files.h"
#include "platform/far_memory.h"
#include "screen/video_driver.h"

namespace {

constexpr int32_t ENGLISH_FULL = 4096, ENGLISH_HALF = 2048, LINE_GLYPHS = 320, SYMBOL_FONT = 37664;

// Opens path, checks its length, reads count bytes to target in one request.
uint16_t load_into(const char* path, bool (*length_ok)(int32_t), FarPtr target, uint16_t count) {
    DosHandle file = dos_open_read(path);
    if (file == DOS_NO_HANDLE) return 0;
    int32_t length = dos_file_length(file);
    if (!length_ok(length)) {
        dos_close(file);
        return 0;
    }
    uint8_t* buffer = far_bytes(target, count);
    int32_t got = buffer ? dos_read(file, buffer, count) : -1;
    dos_close(file);
    return got < 0 ? 0 : 1;
}

}  // namespace

uint16_t load_english_font(const char* path) {
    return load_into(
        path, [](int32_t n) { return n == ENGLISH_FULL || n == ENGLISH_HALF; }, video_driver.english_font_buffer,
        ENGLISH_HALF);
}

uint16_t load_line_glyphs(const char* path) {
    return load_into(
        path, [](int32_t n) { return n == LINE_GLYPHS; }, video_driver.english_font_buffer.advanced(ENGLISH_HALF),
        LINE_GLYPHS);
}

uint16_t load_symbol_font(const char* path) {
    // The request is the whole buffer; the file ends 32 bytes before it without an error.
    return load_into(
        path, [](int32_t n) { return n == SYMBOL_FONT; }, video_driver.symbol_font_buffer,
        uint16_t(SYMBOL_FONT_BUFFER_SIZE));
}
