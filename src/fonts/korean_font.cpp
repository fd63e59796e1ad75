/*
 * Fills the driver's Hangul glyph table from a font file. The file's length alone selects the
 * loader, which reads the data into a temporary buffer and then composes or rearranges it into the
 * table. The buffer is freed before the loader returns.
 */
#include "fonts/korean_font.h"

#include "platform/dos_files.h"
#include "platform/far_memory.h"
#include "screen/video_driver.h"

namespace {

// Reads count bytes of the file at path into a fresh work buffer of size bytes, hands it to
// use (which writes the table) and frees the buffer again. Nothing is written on a failure.
template <class Use>
uint16_t with_work_buffer(const char* path, uint32_t size, uint16_t count, Use use) {
    FarPtr work = far_alloc(size);
    if (work.is_null()) return 0;
    uint8_t* bytes = far_bytes(work, size);
    DosHandle file = dos_open_read(path);
    if (file == DOS_NO_HANDLE) {
        far_free(work);
        return 0;
    }
    int32_t got = dos_read(file, bytes, count);
    // Closing before the result is tested releases the handle on both paths.
    dos_close(file);
    if (got < 0) {
        far_free(work);
        return 0;
    }
    use(bytes);
    far_free(work);
    return 1;
}

uint8_t* table_bytes() { return far_bytes(video_driver.hangul_glyph_table, HANGUL_GLYPH_TABLE_SIZE); }

}  // namespace

void compose_hangul_table(const uint8_t* font) {
    if (uint8_t* table = table_bytes()) compose_table_from_jamo_font(font, table);
}

uint16_t load_jamo_font_10x4x4(const char* path) {
    return with_work_buffer(path, JAMO_FONT_10_SETS, uint16_t(JAMO_FONT_10_SETS),
                            [](uint8_t* font) { compose_hangul_table(font); });
}

uint16_t load_jamo_font_8x4x4(const char* path) {
    // The buffer has the 10-set size although the read is shorter, because the sets are widened in
    // place.
    return with_work_buffer(path, JAMO_FONT_10_SETS, uint16_t(JAMO_FONT_8_SETS), [](uint8_t* font) {
        // Must come first: composing expects the 10-set layout.
        widen_jamo_font_8_sets(font);
        compose_hangul_table(font);
    });
}

uint16_t load_glyph_table_file(const char* path) {
    return with_work_buffer(path, GLYPH_TABLE_FONT, uint16_t(GLYPH_TABLE_FONT), [](uint8_t* font) {
        if (uint8_t* table = table_bytes()) rearrange_glyph_table_font(font, table);
    });
}

uint16_t load_korean_font(const char* path) {
    DosHandle file = dos_open_read(path);
    if (file == DOS_NO_HANDLE) return 0;
    int32_t length = dos_file_length(file);
    // The handle served only to measure the file; the chosen loader opens the path again.
    dos_close(file);
    if (length == int32_t(JAMO_FONT_10_SETS)) return load_jamo_font_10x4x4(path);
    // Both lengths share a loader that reads only JAMO_FONT_8_SETS bytes, so the longer form's
    // tail is ignored.
    if (length == int32_t(JAMO_FONT_8_SETS) || length == int32_t(JAMO_FONT_8_SETS_LONG))
        return load_jamo_font_8x4x4(path);
    if (length == int32_t(GLYPH_TABLE_FONT)) return load_glyph_table_file(path);
    return 0;
}
