// The X11 PCF format: a table of contents, then tables each with its own byte and bit order.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "sources.h"


namespace {

// The two accelerator tables are optional and supply only the font's ascent; the other three must
// be present.
constexpr uint32_t PCF_ACCELERATORS = 2, PCF_METRICS = 4, PCF_BITMAPS = 8, PCF_BDF_ENCODINGS = 32,
                   PCF_BDF_ACCELERATORS = 256;
constexpr uint32_t PCF_BYTE_MSB = 1 << 2, PCF_BIT_MSB = 1 << 3, PCF_COMPRESSED_METRICS = 0x100;

// A cursor over the unpacked bytes, held by reference, so they must outlive it. Multi-byte reads
// follow msb, and every read goes through byte(), whose bounds check turns a truncated file or a
// bad offset into an exception.
struct Reader {
    const std::vector<uint8_t>& d;
    size_t at;
    bool msb = false;
    uint32_t byte(size_t k) const {
        if (k >= d.size()) throw std::runtime_error("PCF font cut short");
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
    // Each table starts with its format word, always least significant byte first.
    uint32_t start(size_t offset) {
        // Offsets count from the start of the file. The byte order left by the previous table is
        // dropped before the format word is read, then set from that word for the rest of this
        // table.
        at = offset;
        msb = false;
        uint32_t format = u32();
        msb = format & PCF_BYTE_MSB;
        return format;
    }
};

struct Metrics {
    int left, right, width, ascent, descent;
};

}  // namespace

std::map<uint16_t, Glyph16> read_pcf_font(const std::string& path) {
    std::vector<uint8_t> d = read_gzip_file(path);
    Reader r{d, 0};
    // msb is still false, so the bytes 01 66 63 70 read as 0x70636601; the table of contents is
    // read in the same order.
    if (r.u32() != 0x70636601) throw std::runtime_error(path + ": not a PCF font");
    uint32_t count = r.u32();
    std::map<uint32_t, size_t> table;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t type = r.u32();
        r.u32();  // format, repeated in the table
        r.u32();  // size
        table[type] = r.u32();
    }
    for (uint32_t need : {PCF_METRICS, PCF_BITMAPS, PCF_BDF_ENCODINGS})
        if (!table.count(need)) throw std::runtime_error(path + ": PCF table missing");

    // The number of rows above the baseline in the 16-row cell; 14 holds when the font has neither
    // accelerator table.
    int font_ascent = 14;
    if (table.count(PCF_BDF_ACCELERATORS) || table.count(PCF_ACCELERATORS)) {
        r.start(table.count(PCF_BDF_ACCELERATORS) ? table[PCF_BDF_ACCELERATORS] : table[PCF_ACCELERATORS]);
        r.at += 8;  // seven flag bytes and a pad byte
        font_ascent = int32_t(r.u32());
    }

    std::vector<Metrics> metrics;
    uint32_t format = r.start(table[PCF_METRICS]);
    if (format & PCF_COMPRESSED_METRICS) {
        uint16_t n = r.u16();
        for (uint16_t k = 0; k < n; ++k) {
            Metrics m;
            // Compressed metrics are unsigned bytes offset by 0x80: 0x8C is 12, 0x7E is -2.
            m.left = r.u8() - 0x80, m.right = r.u8() - 0x80, m.width = r.u8() - 0x80;
            m.ascent = r.u8() - 0x80, m.descent = r.u8() - 0x80;
            metrics.push_back(m);
        }
    } else {
        uint32_t n = r.u32();
        for (uint32_t k = 0; k < n; ++k) {
            Metrics m;
            m.left = int16_t(r.u16()), m.right = int16_t(r.u16()), m.width = int16_t(r.u16());
            m.ascent = int16_t(r.u16()), m.descent = int16_t(r.u16());
            r.u16();  // attributes
            metrics.push_back(m);
        }
    }

    format = r.start(table[PCF_BITMAPS]);
    uint32_t glyphs = r.u32();
    std::vector<uint32_t> offsets(glyphs);
    for (uint32_t& o : offsets) o = r.u32();
    r.at += 16;  // the data size for each padding
    size_t data = r.at;
    size_t pad = size_t(1) << (format & 3);
    bool bit_msb = format & PCF_BIT_MSB;

    // Reads through byte() at computed offsets and leaves r.at alone, so the encoding loop below
    // can call it between its own reads. An index beyond the bitmaps or the metrics gives a blank
    // glyph.
    auto glyph = [&](uint32_t index) {
        Glyph16 g{};
        if (index >= glyphs || index >= metrics.size()) return g;
        const Metrics& m = metrics[index];
        int width = m.right - m.left, height = m.ascent + m.descent;
        // Whole bytes first, then up to the table's padding: 11 pixels need 2 bytes, which pad 4
        // makes 4.
        size_t row_bytes = (size_t(std::max(width, 0)) + 7) / 8;
        row_bytes = (row_bytes + pad - 1) / pad * pad;
        for (int y = 0; y < height; ++y) {
            // Lines up the baselines: with font_ascent 14 and m.ascent 12 the bitmap's top row
            // lands on row 2. Pixels outside the 16x16 cell are dropped.
            int cy = font_ascent - m.ascent + y;
            if (cy < 0 || cy > 15) continue;
            for (int x = 0; x < width; ++x) {
                int cx = m.left + x;
                if (cx < 0 || cx > 15) continue;
                uint32_t b = r.byte(data + offsets[index] + size_t(y) * row_bytes + size_t(x / 8));
                bool on = bit_msb ? (b >> (7 - x % 8)) & 1 : (b >> (x % 8)) & 1;
                // Two bytes a row, leftmost pixel in the highest bit: cx 9, cy 3 sets 0x40 of byte
                // 7.
                if (on) g[size_t(2 * cy + cx / 8)] |= uint8_t(0x80 >> (cx % 8));
            }
        }
        return g;
    };

    r.start(table[PCF_BDF_ENCODINGS]);
    int min2 = int16_t(r.u16()), max2 = int16_t(r.u16()), min1 = int16_t(r.u16()), max1 = int16_t(r.u16());
    r.u16();  // default char
    std::map<uint16_t, Glyph16> font;
    // The indices lie row by row, so one is read for each pair, 0xFFFF (no glyph) included, to
    // keep the place.
    for (int b1 = min1; b1 <= max1; ++b1)
        for (int b2 = min2; b2 <= max2; ++b2) {
            uint16_t index = r.u16();
            if (index != 0xFFFF) font[uint16_t(b1 << 8 | b2)] = glyph(index);
        }
    return font;
}
