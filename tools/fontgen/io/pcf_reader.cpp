// The X11 Portable Compiled Format: a table of contents, then tables (properties, metrics,
// bitmaps, encodings, accelerators), each with its own byte order, bit order and padding.
#include <algorithm>
#include <cstdlib>

#include "io/charsets.h"
#include "io/font_readers.h"

namespace {

// Table types, each a single bit, used as keys into the table of contents.
constexpr uint32_t PCF_PROPERTIES = 1, PCF_ACCELERATORS = 2, PCF_METRICS = 4, PCF_BITMAPS = 8,
                   PCF_BDF_ENCODINGS = 32, PCF_BDF_ACCELERATORS = 256;
// Flags of a table's format word. Its two lowest bits and bits 4 and 5 are read separately for the
// bitmaps.
constexpr uint32_t PCF_BYTE_MSB = 1 << 2, PCF_BIT_MSB = 1 << 3, PCF_COMPRESSED_METRICS = 0x100;

// A cursor over the file. Every access ends in byte(), which checks the bounds, so offsets taken
// from the file may be followed unchecked and a bad one gives a FontError.
struct Reader {
    const std::vector<uint8_t>& d;
    const std::string& path;
    size_t at = 0;
    // Byte order of the current table, set by start(); the table of contents is read with it
    // false, low byte first.
    bool msb = false;
    uint32_t byte(size_t k) const {
        if (k >= d.size()) throw FontError(path + ": the PCF font is cut short or damaged");
        return d[k];
    }
    uint32_t u32() {
        uint32_t v = msb ? byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3)
                         : byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
        at += 4;
        return v;
    }
    uint16_t u16() {
        uint16_t v = uint16_t(msb ? byte(at) << 8 | byte(at + 1) : byte(at) | byte(at + 1) << 8);
        at += 2;
        return v;
    }
    uint8_t u8() { return uint8_t(byte(at++)); }
    // A table starts with its format word, least significant byte first.
    uint32_t start(size_t offset) {
        at = offset;
        // Cleared because the format word is low byte first even in a table whose remaining
        // numbers are not.
        msb = false;
        uint32_t format = u32();
        msb = format & PCF_BYTE_MSB;
        return format;
    }
    std::string text(size_t from) const {
        std::string s;
        // A string without its closing zero runs into the bounds check and throws.
        for (size_t k = from; byte(k) != 0; ++k) s += char(byte(k));
        return s;
    }
};

// Pixel distances from the glyph's origin: the ink spans left to right and ascent + descent rows,
// while width is the advance.
struct Metrics {
    int left, right, width, ascent, descent;
};

}  // namespace

// Tables are visited by need, not file order: properties first, as the ascent fallback and the
// code map use them, then metrics and bitmaps, and last the encodings, which pull glyphs out
// through the lambda.
RasterFont read_pcf(const std::vector<uint8_t>& d, const std::string& path, const ReadOptions& options) {
    Reader r{d, path};
    r.u32();  // "\1fcp"
    uint32_t count = r.u32();
    // Counts from the file are limited before they drive a loop or an allocation, here and for the
    // tables below.
    if (count > 64) throw FontError(path + ": the PCF table of contents is damaged");
    std::map<uint32_t, size_t> table;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t type = r.u32();
        r.u32();  // format, repeated in the table
        r.u32();  // size
        table[type] = r.u32();
    }
    for (uint32_t need : {PCF_METRICS, PCF_BITMAPS, PCF_BDF_ENCODINGS})
        if (!table.count(need)) throw FontError(path + ": a PCF font without its metrics, bitmaps or encodings");

    RasterFont font;
    font.format = "PCF";
    if (table.count(PCF_PROPERTIES)) {
        r.start(table[PCF_PROPERTIES]);
        uint32_t n = r.u32();
        if (n > 10000) throw FontError(path + ": the PCF properties are damaged");
        struct Prop {
            uint32_t name;
            bool is_string;
            uint32_t value;
        };
        // Names and string values are offsets into a pool that follows all the records, so the
        // records are kept until its start is known.
        std::vector<Prop> props;
        for (uint32_t k = 0; k < n; ++k) {
            Prop p;
            p.name = r.u32();
            p.is_string = r.u8() != 0;
            p.value = r.u32();
            props.push_back(p);
        }
        // Each record takes 9 bytes and the block is padded to a multiple of 4; 9n and n leave the
        // same remainder. Five records take 45 bytes, so 3 are skipped.
        if (n & 3) r.at += 4 - (n & 3);
        r.u32();  // the strings' size
        size_t strings = r.at;
        for (const Prop& p : props)
            font.properties[r.text(strings + p.name)] =
                p.is_string ? r.text(strings + p.value) : std::to_string(int32_t(p.value));
    }

    bool have_metrics = false;
    if (table.count(PCF_BDF_ACCELERATORS) || table.count(PCF_ACCELERATORS)) {
        // The BDF accelerators win when both tables exist.
        r.start(table.count(PCF_BDF_ACCELERATORS) ? table[PCF_BDF_ACCELERATORS] : table[PCF_ACCELERATORS]);
        r.at += 8;  // seven flag bytes and a pad byte
        font.ascent = int32_t(r.u32());
        font.descent = int32_t(r.u32());
        have_metrics = true;
    }
    if (!have_metrics) {
        auto a = font.properties.find("FONT_ASCENT"), de = font.properties.find("FONT_DESCENT");
        if (a == font.properties.end() || de == font.properties.end())
            throw FontError(path + ": a PCF font that gives no ascent and descent");
        font.ascent = x_font_property_number(font, "FONT_ASCENT", path);
        font.descent = x_font_property_number(font, "FONT_DESCENT", path);
    }

    std::vector<Metrics> metrics;
    uint32_t format = r.start(table[PCF_METRICS]);
    if (format & PCF_COMPRESSED_METRICS) {
        uint16_t n = r.u16();
        for (uint16_t k = 0; k < n; ++k) {
            Metrics m;
            // Compressed metrics are single bytes with 0x80 added: 0x7E is -2. The reads must stay
            // in this order, since each moves the cursor.
            m.left = r.u8() - 0x80, m.right = r.u8() - 0x80, m.width = r.u8() - 0x80;
            m.ascent = r.u8() - 0x80, m.descent = r.u8() - 0x80;
            metrics.push_back(m);
        }
    } else {
        uint32_t n = r.u32();
        if (n > 0x110000) throw FontError(path + ": the PCF metrics are damaged");
        for (uint32_t k = 0; k < n; ++k) {
            Metrics m;
            // The cast to int16_t restores the sign: 0xFFFE is -2, not 65534.
            m.left = int16_t(r.u16()), m.right = int16_t(r.u16()), m.width = int16_t(r.u16());
            m.ascent = int16_t(r.u16()), m.descent = int16_t(r.u16());
            r.u16();  // attributes
            metrics.push_back(m);
        }
    }

    format = r.start(table[PCF_BITMAPS]);
    uint32_t glyphs = r.u32();
    if (glyphs > 0x110000) throw FontError(path + ": the PCF bitmaps are damaged");
    std::vector<uint32_t> offsets(glyphs);
    for (uint32_t& o : offsets) o = r.u32();
    r.at += 16;  // the data size for each padding
    // The glyph offsets count from here.
    const size_t data = r.at;
    // Both are stored as powers of two: rows are padded to pad bytes, and bits are grouped in scan
    // units of unit bytes. A value of 2 means 4 bytes.
    const size_t pad = size_t(1) << (format & 3), unit = size_t(1) << (format >> 4 & 3);
    const bool bit_msb = format & PCF_BIT_MSB, byte_msb = format & PCF_BYTE_MSB;

    // Many codes may share one glyph: the pixels read in all are bounded, so that a damaged
    // font cannot keep the reader busy for hours.
    size_t pixels_read = 0;
    // Builds the glyph at index from its metrics and bitmap; an index outside either table gives
    // an empty glyph instead of an error.
    auto glyph = [&](uint32_t index) {
        RasterGlyph g;
        if (index >= glyphs || index >= metrics.size()) return g;
        const Metrics& m = metrics[index];
        g.width = std::max(m.right - m.left, 0), g.height = std::max(m.ascent + m.descent, 0);
        // Tested before the multiplication below, so the product is at most 2^20 and fits an int.
        if (g.width > 1024 || g.height > 1024) throw FontError(path + ": a PCF glyph of impossible size");
        pixels_read += size_t(g.width * g.height);
        // 2^28 pixels are 256 glyphs of the largest size allowed.
        if (pixels_read > (size_t(1) << 28)) throw FontError(path + ": the PCF glyphs are damaged (far too many pixels)");
        g.left = m.left, g.top = m.ascent, g.advance = m.width;
        g.pixels.assign(size_t(g.width * g.height), 0);
        size_t row_bytes = (size_t(g.width) + 7) / 8;
        // Nine pixels need 2 bytes, which a pad of 4 rounds up to 4.
        row_bytes = (row_bytes + pad - 1) / pad * pad;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                // The byte of pixel x within its row. With units of 4 and differing orders, byte 5
                // is swapped to 6, the mirrored place in the second unit.
                size_t b = size_t(x / 8);
                // Within a scan unit the bytes run the other way when byte and bit order differ.
                if (unit > 1 && byte_msb != bit_msb) b = b / unit * unit + (unit - 1 - b % unit);
                // The bit order then decides which end of the byte holds the leftmost pixel.
                uint32_t v = r.byte(data + offsets[index] + size_t(y) * row_bytes + b);
                bool on = bit_msb ? (v >> (7 - x % 8)) & 1 : (v >> (x % 8)) & 1;
                g.pixels[size_t(y * g.width + x)] = on;
            }
        return g;
    };

    // Has to follow the properties, which name the charset, and may add a note to the font.
    CodeMap map = x_font_code_map(font, options, path);

    r.start(table[PCF_BDF_ENCODINGS]);
    // The 2s bound the low byte of a code and the 1s the high byte; a one-byte font has only high
    // byte 0.
    int min2 = int16_t(r.u16()), max2 = int16_t(r.u16()), min1 = int16_t(r.u16()), max1 = int16_t(r.u16());
    r.u16();  // default char
    // Keeps codes within two bytes and the loops within 65536 steps. A minimum above its maximum
    // leaves the loops empty and ends in the error for no glyphs.
    if (min2 < 0 || max2 > 255 || min1 < 0 || max1 > 255)
        throw FontError(path + ": the PCF encodings are damaged");
    int unmapped = 0;
    for (int b1 = min1; b1 <= max1; ++b1)
        for (int b2 = min2; b2 <= max2; ++b2) {
            // Read for every code, used or not, because the table has an entry for each and the
            // cursor must keep step.
            uint16_t index = r.u16();
            // 0xFFFF marks a code without a glyph.
            if (index == 0xFFFF) continue;
            uint32_t code = uint32_t(b1 << 8 | b2);
            uint32_t u = map.unicode(code);
            // 0 means no such character, except for code 0 itself, which is kept as U+0000.
            if (!u && code) {
                ++unmapped;
                continue;
            }
            font.glyphs.emplace(u, glyph(index));
        }
    if (unmapped)
        font.notes.push_back(std::to_string(unmapped) + " glyphs whose codes name no character of " + map.name() +
                             " are left out");
    if (font.glyphs.empty()) throw FontError(path + ": a PCF font without a single glyph");
    return font;
}
