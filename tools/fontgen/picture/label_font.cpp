/*
 * Finds the drawing of one character by trying two fonts in turn and falling back to a box. The
 * fonts are read on first need and kept for the life of the process, shared by all callers under
 * one lock.
 */
#include "picture/label_font.h"

#include <map>
#include <mutex>

namespace {

const char* const CONSOLE_FONT = "/usr/share/consolefonts/Lat15-VGA16.psf.gz";
const char* const UNIFONT = "/usr/share/unifont/unifont.hex";

template <class Font, class Read>
const Font& loaded(Font& font, bool& tried, Read read) {
    // Marked before reading, so a font that fails to load stays empty and is not tried again for
    // each character.
    if (!tried) {
        tried = true;
        try {
            font = read();
        } catch (const std::exception&) {
            // No label font: the boxes below stand in.
        }
    }
    return font;
}

}  // namespace

LabelGlyph label_glyph(uint32_t code) {
    static std::map<uint32_t, Glyph8> console;
    static std::map<uint32_t, UnifontGlyph> unifont;
    static bool console_tried = false, unifont_tried = false;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    LabelGlyph out;
    if (code == ' ') return out;
    const auto& c = loaded(console, console_tried, [] { return read_console_font(CONSOLE_FONT); });
    if (auto it = c.find(code); it != c.end()) {
        // An 8-pixel row fills the left byte of the 16-pixel one; the right byte stays zero.
        for (size_t r = 0; r < 16; ++r) out.bits[2 * r] = it->second[r];
        return out;
    }
    const auto& u = loaded(unifont, unifont_tried, [] { return read_cell_font(UNIFONT); });
    if (auto it = u.find(code); it != u.end()) {
        out.wide = it->second.wide;
        out.bits = it->second.bits;
        return out;
    }
    for (size_t r = 2; r < 14; ++r) out.bits[2 * r] = r == 2 || r == 13 ? 0x7E : 0x42;
    return out;
}
