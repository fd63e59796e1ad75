// Outline fonts (TrueType, OpenType and collections of them) rasterised through FreeType at a
// pixel size, for the code points asked for: a pixel is ink from a coverage threshold, or as
// FreeType's monochrome renderer sets it with the font's own hinting. Fonts that hold only
// bitmaps give the strike of the asked size.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_SFNT_NAMES_H

#include <algorithm>
#include <climits>
#include <thread>

#include "io/font_readers.h"

namespace {

// Owns the FreeType handles, so that a FontError thrown halfway still releases them. The face goes
// before the library it belongs to, and either may still be null.
struct Library {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ~Library() {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

// Halves rounding down, where plain division rounds toward zero: 3 gives 1, -3 gives -2. The
// argument is negative when the ink is taller than the cell.
int floor_half(int n) { return n >= 0 ? n / 2 : -((-n + 1) / 2); }

// Fills l in place; whatever was opened before a failure is released by l's destructor. FreeType
// reads from bytes without copying them, so they must outlive l.
void open_face(Library& l, const std::vector<uint8_t>& bytes, const std::string& path, const ReadOptions& o) {
    if (FT_Init_FreeType(&l.lib)) throw FontError("FreeType cannot start");
    FT_Error e = FT_New_Memory_Face(l.lib, bytes.data(), FT_Long(bytes.size()), o.face, &l.face);
    if (e) {
        l.face = nullptr;
        FT_Face first = nullptr;
        // Opening face 0 tells a wrong face number from an unreadable file: if it works, its face
        // count goes into the message, so 3 faces give "0 to 2".
        if (o.face > 0 && !FT_New_Memory_Face(l.lib, bytes.data(), FT_Long(bytes.size()), 0, &first)) {
            long faces = first->num_faces;
            FT_Done_Face(first);
            throw FontError(path + ": has " + std::to_string(faces) + " faces, so --face goes from 0 to " +
                            std::to_string(faces - 1));
        }
        throw FontError(path + ": FreeType cannot read it as a font (it is damaged or of a kind FreeType does not know)");
    }
}

// Sets the size; for a font of bitmaps only, the strike of that size.
void set_size(Library& l, const std::string& path, const ReadOptions& o) {
    if (FT_IS_SCALABLE(l.face)) {
        // A width of 0 means the same as the height.
        if (FT_Set_Pixel_Sizes(l.face, 0, FT_UInt(o.size))) throw FontError(path + ": FreeType cannot set its size");
        return;
    }
    std::string sizes;
    for (int k = 0; k < l.face->num_fixed_sizes; ++k) {
        // y_ppem is in 64ths of a pixel: 1024 is 16 pixels. Sizes that do not match, or cannot be
        // selected, are collected for the error message.
        int h = int(l.face->available_sizes[k].y_ppem >> 6);
        if (h == o.size && !FT_Select_Size(l.face, k)) return;
        sizes += (sizes.empty() ? "" : ", ") + std::to_string(h);
    }
    throw FontError(path + ": holds bitmaps only, of " + (sizes.empty() ? std::string("no size") : sizes) +
                    " pixels, none of " + std::to_string(o.size) +
                    "; --size N takes one of them (and --scale brings it to 16 pixels)");
}

// An English text of the font's name table (copyright 0, licence 13, its address 14), cut to
// one line; empty when the font has none.
std::string name_text(FT_Face face, FT_UShort id) {
    // Holds the first readable text until an English one replaces it and ends the search.
    std::string best;
    for (FT_UInt k = 0, n = FT_Get_Sfnt_Name_Count(face); k < n; ++k) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, k, &name) || name.name_id != id) continue;
        std::string text;
        if (name.platform_id == 3) {  // UTF-16 big-endian; only the characters below U+0080 kept
            // An odd last byte is ignored. Line breaks and characters outside printable ASCII turn
            // into spaces, which are squeezed together below.
            for (FT_UInt b = 0; b + 1 < name.string_len; b += 2) {
                unsigned c = unsigned(name.string[b]) << 8 | name.string[b + 1];
                text += c >= 0x20 && c < 0x7F ? char(c) : ' ';
            }
        } else if (name.platform_id == 1) {
            for (FT_UInt b = 0; b < name.string_len; ++b)
                text += name.string[b] >= 0x20 && name.string[b] < 0x7F ? char(name.string[b]) : ' ';
        } else {
            continue;
        }
        // 0x409 is US English on platform 3 (Windows), 0 is English on platform 1 (Macintosh).
        bool english = (name.platform_id == 3 && name.language_id == 0x409) || (name.platform_id == 1 && name.language_id == 0);
        if (best.empty() || english) best = text;
        if (english) break;
    }
    std::string line;
    for (char c : best)
        if (!(c == ' ' && (line.empty() || line.back() == ' '))) line += c;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // 147 characters and three dots make exactly 150.
    if (line.size() > 150) line = line.substr(0, 147) + "...";
    return line;
}

// The result for one wanted code. present stays false when the font lacks the character or
// FreeType cannot load or render it.
struct Rendered {
    uint32_t code;
    bool present;
    RasterGlyph glyph;
};

// Rasterises codes[from, to) into out on a face of its own (FreeType faces are not shared
// between threads).
void rasterise(const std::vector<uint8_t>& bytes, const std::string& path, const ReadOptions& o,
               const std::vector<uint32_t>& codes, size_t from, size_t to, std::vector<Rendered>& out) {
    // Each call opens its own library as well as its own face; threads share only the bytes, which
    // are read, and out, where each writes its own slots.
    Library l;
    open_face(l, bytes, path, o);
    set_size(l, path, o);
    // The result needs no test: read_outline has already selected this map on the same face and
    // throws if there is none.
    FT_Select_Charmap(l.face, FT_ENCODING_UNICODE);
    const bool mono = o.threshold == 0;
    const FT_Int32 flags = mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
    for (size_t k = from; k < to; ++k) {
        Rendered& r = out[k];
        r.code = codes[k];
        FT_UInt index = FT_Get_Char_Index(l.face, codes[k]);
        // Index 0 is the font's missing-glyph shape, which must not pass for a real character.
        if (!index || FT_Load_Glyph(l.face, index, flags)) continue;
        // The slot belongs to the face and is overwritten by the next load, so the pixels are
        // copied out below.
        FT_GlyphSlot slot = l.face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL))
            continue;
        const FT_Bitmap& b = slot->bitmap;
        RasterGlyph& g = r.glyph;
        g.width = int(b.width), g.height = int(b.rows);
        g.left = slot->bitmap_left, g.top = slot->bitmap_top;
        // Rounds 64ths of a pixel to the nearest whole: 544 (8.5 pixels) gives 9.
        g.advance = int((slot->advance.x + 32) >> 6);
        g.pixels.assign(size_t(g.width * g.height), 0);
        for (int y = 0; y < g.height; ++y) {
            // Rows are stepped by pitch, not width, because it includes padding and can be
            // negative.
            const uint8_t* row = b.buffer + long(y) * b.pitch;
            for (int x = 0; x < g.width; ++x) {
                // Monochrome rows hold eight pixels a byte, leftmost in the top bit: x = 10 is bit
                // 5 of byte 1. A grey bitmap met in monochrome mode is cut at 128, since a
                // threshold of 0 would ink everything. Other pixel modes give a blank glyph.
                bool on = b.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x / 8] >> (7 - x % 8)) & 1
                          : b.pixel_mode == FT_PIXEL_MODE_GRAY ? row[x] >= (mono ? 128 : o.threshold)
                                                               : false;
                g.pixels[size_t(y * g.width + x)] = on;
            }
        }
        r.present = true;
    }
}

}  // namespace

// Checks the options, then opens a face of its own for the metrics, the character map and the name
// texts. The glyphs come from worker threads, and the baseline is chosen last because it may
// depend on their ink.
RasterFont read_outline(const std::vector<uint8_t>& bytes, const std::string& path, const ReadOptions& o) {
    if (o.size < 4 || o.size > 64) throw FontError("--size must lie between 4 and 64 pixels");
    if (o.threshold < 0 || o.threshold > 255) throw FontError("--threshold must lie between 1 and 255 (0: monochrome)");
    Library l;
    open_face(l, bytes, path, o);
    set_size(l, path, o);
    RasterFont font;
    const char* kind = FT_Get_Font_Format(l.face);
    font.format = std::string("outline font (") + (kind ? kind : "?") + ", " + std::to_string(o.size) + " px)";
    if (FT_Select_Charmap(l.face, FT_ENCODING_UNICODE))
        throw FontError(path + ": the font has no Unicode character map, so fontgen cannot find its characters");
    const bool scalable = FT_IS_SCALABLE(l.face);
    // Both are rounded away from the baseline so no row is lost: 850 64ths give 14. FreeType's
    // descender is negative below the baseline, so -200 gives 4.
    const int ascender = int((l.face->size->metrics.ascender + 63) >> 6);
    const int descender = int(-(l.face->size->metrics.descender >> 6));

    // Sized before the threads start; it must not grow while they write into it.
    std::vector<Rendered> rendered(o.wanted.size());
    // hardware_concurrency may return 0 when unknown; the clamp turns that into 1.
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // Every thread has to open the font anew, so short lists stay on one.
    if (o.wanted.size() < 2000) threads = 1;
    std::vector<std::thread> workers;
    std::vector<std::string> errors(threads);
    for (unsigned t = 0; t < threads; ++t) {
        // Each range ends where the next begins, so no code is skipped or done twice: 2000 codes
        // on 3 threads split at 666 and 1333.
        size_t from = o.wanted.size() * t / threads, to = o.wanted.size() * (t + 1) / threads;
        workers.emplace_back([&, t, from, to] {
            try {
                rasterise(bytes, path, o, o.wanted, from, to, rendered);
            } catch (const std::exception& e) {
                // An exception leaving a thread would end the program, so its text is kept and
                // thrown again after the joins.
                errors[t] = e.what();
            }
        });
    }
    // All threads must be joined before anything throws, as destroying a running one terminates
    // the program.
    for (std::thread& w : workers) w.join();
    for (const std::string& e : errors)
        if (!e.empty()) throw FontError(e);

    int hangul_top = INT_MIN, hangul_bottom = INT_MAX;
    for (Rendered& r : rendered) {
        if (!r.present) continue;
        // The range is the Hangul syllables. top counts rows above the baseline, so top minus
        // height is the lower edge, negative below it. Blank glyphs would distort the extent.
        if (r.code >= 0xAC00 && r.code <= 0xD7A3 && !r.glyph.blank()) {
            hangul_top = std::max(hangul_top, r.glyph.top);
            hangul_bottom = std::min(hangul_bottom, r.glyph.top - r.glyph.height);
        }
        font.glyphs.emplace(r.code, std::move(r.glyph));
    }
    // Outlines get a 16-row cell whatever --size says; a bitmap strike keeps its own height. When
    // syllables set the baseline, ink from 13 down to -2 fills 15 rows, the spare row halves to 0,
    // and the ascent is 13 with a descent of 3.
    const int cell = scalable ? 16 : ascender + descender;
    if (o.baseline) {
        if (*o.baseline < 0 || *o.baseline > cell)
            throw FontError("--baseline must lie between 0 and " + std::to_string(cell) + " rows from the cell's top");
        font.ascent = *o.baseline;
    } else if (!scalable) {
        font.ascent = ascender;
    } else if (hangul_top != INT_MIN) {
        // The syllables' ink, all of them together, centred in the cell.
        font.ascent = hangul_top + floor_half(16 - (hangul_top - hangul_bottom));
    } else {
        font.ascent = ascender + floor_half(16 - (ascender + descender));
    }
    font.descent = cell - font.ascent;
    for (auto [id, what] : {std::pair<FT_UShort, const char*>{0, "copyright: "}, {13, "licence: "}, {14, "licence: "}})
        if (std::string text = name_text(l.face, id); !text.empty()) font.notes.push_back(what + text);
    font.notes.push_back("baseline " + std::to_string(font.ascent) + " rows below the cell's top" +
                         (o.baseline ? "" : " (--baseline moves it)"));
    return font;
}
