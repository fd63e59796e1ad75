// The Linux console's PC Screen Font: PSF 1 (8 pixels wide, 256 or 512 glyphs, a table of
// UCS-2 codes) and PSF 2 (any size, a table of UTF-8 sequences). A glyph fills its whole cell:
// the font has no baseline of its own, so the cell's bottom row is taken as the last one.
#include "io/charsets.h"
#include "io/font_readers.h"

namespace {

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

// One UTF-8 sequence of a PSF 2 table; 0 for a malformed one.
uint32_t utf8_at(const std::vector<uint8_t>& d, size_t& at) {
    uint8_t b = d[at++];
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (b >= 0x80 && b < 0xC0) return 0;
    uint32_t cp = extra ? b & (0x3F >> extra) : b;
    for (int k = 0; k < extra; ++k) {
        if (at >= d.size() || (d[at] & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (d[at++] & 0x3F);
    }
    return cp;
}

RasterGlyph glyph_at(const std::vector<uint8_t>& d, size_t at, int width, int height) {
    RasterGlyph g;
    g.width = g.advance = width, g.height = height, g.top = height;
    g.pixels.assign(size_t(width * height), 0);
    size_t row_bytes = size_t(width + 7) / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            g.pixels[size_t(y * width + x)] = uint8_t(d[at + size_t(y) * row_bytes + size_t(x / 8)] >> (7 - x % 8) & 1);
    return g;
}

}  // namespace

RasterFont read_psf(const std::vector<uint8_t>& d, const std::string& path, const ReadOptions& options) {
    RasterFont font;
    size_t count, glyph_bytes, first;
    int width, height;
    bool has_table;
    bool psf1 = d[0] == 0x36;
    if (psf1) {
        if (d.size() < 4) throw FontError(path + ": the PSF 1 header is cut short");
        count = (d[2] & 1) ? 512 : 256;
        height = d[3], width = 8;
        glyph_bytes = size_t(height), first = 4;
        has_table = d[2] & 6;
        font.format = "PSF 1";
    } else {
        if (d.size() < 32) throw FontError(path + ": the PSF 2 header is cut short");
        first = le32(d, 8);
        uint32_t flags = le32(d, 12);
        count = le32(d, 16), glyph_bytes = le32(d, 20);
        height = int(le32(d, 24)), width = int(le32(d, 28));
        if (width <= 0 || height <= 0 || width > 256 || height > 256 || count > 0x110000 ||
            glyph_bytes != size_t(height) * size_t((width + 7) / 8) || first < 32)
            throw FontError(path + ": the PSF 2 header is damaged");
        has_table = flags & 1;
        font.format = "PSF 2";
    }
    if (height == 0) throw FontError(path + ": a PSF font of glyphs 0 pixels high");
    if (d.size() < first + count * glyph_bytes) throw FontError(path + ": the glyphs are cut short");
    font.ascent = height, font.descent = 0;
    // U+0000 is left out: it is no character. A glyph may stand for many codes; the pixels in
    // all are bounded, so that a damaged table cannot keep the reader busy for hours.
    size_t pixels = 0;
    auto add = [&](uint32_t code, size_t g) {
        if (!code || code > 0x10FFFF || font.glyphs.count(code)) return;
        pixels += size_t(width) * size_t(height);
        if (pixels > (size_t(1) << 28)) throw FontError(path + ": the PSF Unicode table is damaged (far too many codes)");
        font.glyphs.emplace(code, glyph_at(d, first + g * glyph_bytes, width, height));
    };
    size_t at = first + count * glyph_bytes;
    if (has_table && options.encoding.empty()) {
        for (size_t g = 0; g < count && at < d.size(); ++g) {
            bool in_sequence = false;  // code sequences (a letter and its accents) are left out
            while (at < d.size()) {
                uint32_t u;
                if (psf1) {
                    if (at + 1 >= d.size()) break;
                    u = uint32_t(d[at] | d[at + 1] << 8);
                    at += 2;
                    if (u == 0xFFFF) break;
                    if (u == 0xFFFE) {
                        in_sequence = true;
                        continue;
                    }
                } else {
                    if (d[at] == 0xFF) {
                        ++at;
                        break;
                    }
                    if (d[at] == 0xFE) {
                        ++at, in_sequence = true;
                        continue;
                    }
                    u = utf8_at(d, at);
                }
                if (!in_sequence) add(u, g);
            }
        }
    } else {
        std::string charset = options.encoding.empty() ? "CP437" : options.encoding;
        CodeMap map = CodeMap::for_iconv(charset, path);
        if (options.encoding.empty())
            font.notes.push_back("the font has no Unicode table: glyph n is taken as code n of CP437 "
                                 "(--encoding names another charset)");
        for (size_t g = 0; g < count && g < 256; ++g) add(map.unicode(uint32_t(g)), g);
    }
    if (font.glyphs.empty()) throw FontError(path + ": a PSF font whose table names no character");
    return font;
}
