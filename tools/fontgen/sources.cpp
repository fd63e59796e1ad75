#include "sources.h"

#include "io/font_readers.h"

std::map<uint32_t, UnifontGlyph> read_cell_font(const std::string& path) {
    RasterFont font = read_font(path, ReadOptions{});
    // A font of fewer rows (Baekmuk's batang16 has 15) stands on its own baseline in the
    // 16-row cell, unscaled.
    if (font.pixel_height() < 16) font.descent = 16 - font.ascent;
    // Each glyph stays at its origin in its cell rather than centred on its advance as an
    // import puts it (Baekmuk's hline16 advances 14 pixels).
    for (auto& [code, glyph] : font.glyphs) glyph.advance = glyph.advance > 8 ? 16 : 8;
    FitReport report;
    return fit_to_cells(font, path, FitOptions{}, report);
}

std::map<uint32_t, Glyph8> read_console_font(const std::string& path) {
    std::map<uint32_t, Glyph8> font;
    for (const auto& [code, cell] : read_cell_font(path)) {
        if (cell.wide) throw FontError(path + ": not a console font of 8 x 16 glyphs");
        narrow_cell(cell, font[code]);
    }
    return font;
}

std::optional<Glyph8> narrow_unifont(const std::map<uint32_t, UnifontGlyph>& font, uint32_t code) {
    auto it = font.find(code);
    if (it == font.end() || it->second.wide) return std::nullopt;
    Glyph8 g{};
    for (size_t r = 0; r < 16; ++r) g[r] = it->second.bits[2 * r];
    return g;
}
