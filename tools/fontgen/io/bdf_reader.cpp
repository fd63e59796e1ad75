// The Glyph Bitmap Distribution Format (BDF 2.1 and 2.2): keyword lines, font properties,
// then each glyph with its code, advance, box against the baseline and rows in hex.
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "io/charsets.h"
#include "io/font_readers.h"

namespace {

constexpr int MAX_BOX = 1024;  // pixels a side: larger boxes are damage, not glyphs

// Holds references only, so the bytes and the path must outlive it. The number is that of the line
// last handed out, counted from 1, which is the line error() names.
struct Lines {
    const std::vector<uint8_t>& d;
    const std::string& path;
    size_t at = 0;
    int number = 0;
    // Strips trailing blanks and the \r of CRLF files, so that whole-line comparisons such as the
    // one with ENDPROPERTIES match. An empty line still returns true; false means the bytes are
    // used up.
    bool next(std::string& line) {
        if (at >= d.size()) return false;
        size_t end = at;
        while (end < d.size() && d[end] != '\n') ++end;
        line.assign(d.begin() + long(at), d.begin() + long(end));
        // When the last line has no newline this lands one past the size, which is why the test
        // above is >= and not ==.
        at = end + 1;
        ++number;
        while (!line.empty() && (line.back() == '\r' || std::isspace(uint8_t(line.back())))) line.pop_back();
        return true;
    }
    FontError error(const std::string& what) const {
        return FontError(path + " line " + std::to_string(number) + ": " + what);
    }
};

// A property's value: a quoted string without its quotes (doubled quotes stand for one), or
// the word as it stands.
std::string property_value(const std::string& rest) {
    size_t start = rest.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    if (rest[start] != '"') return rest.substr(start);
    std::string out;
    for (size_t k = start + 1; k < rest.size(); ++k) {
        if (rest[k] == '"') {
            // A doubled quote gives one and the scan goes on: "a ""b""" becomes a "b". A lone
            // quote ends the value and what follows it is dropped; without a closing quote the
            // value runs to the end of the line.
            if (k + 1 < rest.size() && rest[k + 1] == '"') {
                out += '"', ++k;
                continue;
            }
            break;
        }
        out += rest[k];
    }
    return out;
}

// Reads the first count numbers and ignores what follows them, so DWIDTH 16 0 asked for one number
// gives 16. A word or a number too large for long stops the reading and counts as missing.
std::vector<long> numbers(const std::string& rest, size_t count, const Lines& lines, const char* keyword) {
    std::istringstream in(rest);
    std::vector<long> out;
    long v;
    while (out.size() < count && in >> v) out.push_back(v);
    if (out.size() < count) throw lines.error(std::string(keyword) + " needs " + std::to_string(count) + " numbers");
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61), so one range test serves both cases; the
    // digits have already returned.
    c = char(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

// Works in two passes: the lines are read to ENDFONT and the glyphs set aside, then their codes
// are turned into Unicode. Broken structure throws a FontError, while glyphs that merely have no
// usable code are counted and reported in the font's notes.
RasterFont read_bdf(const std::vector<uint8_t>& d, const std::string& path, const ReadOptions& options) {
    RasterFont font;
    font.format = "BDF";
    Lines lines{d, path};
    std::string line;
    bool have_ascent = false, have_descent = false, ended = false;
    long box_height = 0, box_y = 0;
    bool have_box = false;
    struct Pending {
        long code;
        RasterGlyph glyph;
    };
    // Glyphs wait here under the font's own codes, because the charset is settled from the
    // properties only once the whole file is read.
    std::vector<Pending> pending;
    int unencoded = 0;
    while (lines.next(line)) {
        std::string keyword = line.substr(0, line.find_first_of(" \t"));
        // A keyword that stands alone leaves nothing after it; find_first_of then gives npos and
        // substr takes the whole line.
        std::string rest = keyword.size() < line.size() ? line.substr(keyword.size()) : "";
        if (keyword == "ENDFONT") {
            ended = true;
            break;
        }
        if (keyword == "FONTBOUNDINGBOX") {
            std::vector<long> n = numbers(rest, 4, lines, "FONTBOUNDINGBOX");
            box_height = n[1], box_y = n[3], have_box = true;
        } else if (keyword == "STARTPROPERTIES") {
            // Ends at ENDPROPERTIES, not after the count the keyword line declares. A name given
            // twice keeps its last value.
            while (true) {
                if (!lines.next(line)) throw lines.error("the properties do not end (ENDPROPERTIES)");
                if (line == "ENDPROPERTIES") break;
                std::string name = line.substr(0, line.find_first_of(" \t"));
                std::string value = name.size() < line.size() ? property_value(line.substr(name.size())) : "";
                font.properties[name] = value;
            }
        } else if (keyword == "STARTCHAR") {
            // The code starts at -1, so a glyph with no ENCODING line is counted as unencoded just
            // like one that says ENCODING -1.
            Pending p{-1, {}};
            bool have_width = false, have_bbx = false;
            std::string name = property_value(rest);
            while (true) {
                if (!lines.next(line)) throw lines.error("glyph " + name + " does not end (ENDCHAR)");
                std::string k = line.substr(0, line.find_first_of(" \t"));
                std::string r = k.size() < line.size() ? line.substr(k.size()) : "";
                if (k == "ENCODING") {
                    p.code = numbers(r, 1, lines, "ENCODING")[0];
                } else if (k == "DWIDTH") {
                    p.glyph.advance = int(numbers(r, 1, lines, "DWIDTH")[0]);
                    have_width = true;
                } else if (k == "STARTCHAR" || k == "ENDFONT") {
                    // Without this check a lost ENDCHAR would let the next glyph's lines overwrite
                    // this one's.
                    throw lines.error("glyph " + name + " does not end (ENDCHAR) before the next " + k);
                } else if (k == "BBX") {
                    // The pixels were sized by the earlier box; a new width or height would no
                    // longer fit them.
                    if (!p.glyph.pixels.empty()) throw lines.error("glyph " + name + " has a BBX after its BITMAP");
                    std::vector<long> n = numbers(r, 4, lines, "BBX");
                    // Checked while the values are still long, before they are narrowed to int. It
                    // also bounds width times height to 1024 * 1024, which fits an int.
                    if (n[0] < 0 || n[1] < 0 || n[0] > MAX_BOX || n[1] > MAX_BOX || std::labs(n[2]) > MAX_BOX ||
                        std::labs(n[3]) > MAX_BOX)
                        throw lines.error("glyph " + name + " has a box of " + std::to_string(n[0]) + " x " +
                                          std::to_string(n[1]) + " pixels, which no font has");
                    p.glyph.width = int(n[0]), p.glyph.height = int(n[1]);
                    // BBX gives the bottom edge against the baseline, so the top is that plus the
                    // height: a box 16 high at -2 has its top at 14.
                    p.glyph.left = int(n[2]), p.glyph.top = int(n[3] + n[1]);
                    have_bbx = true;
                } else if (k == "BITMAP") {
                    if (!have_bbx) throw lines.error("glyph " + name + " has its BITMAP before its BBX");
                    p.glyph.pixels.assign(size_t(p.glyph.width * p.glyph.height), 0);
                    for (int y = 0; y < p.glyph.height; ++y) {
                        if (!lines.next(line)) throw lines.error("glyph " + name + " is cut short");
                        // Each digit holds four pixels, so 12 pixels need at least 3 digits.
                        // Longer rows are accepted and their extra digits, such as padding to
                        // whole bytes, are not read.
                        if (int(line.size()) * 4 < p.glyph.width)
                            throw lines.error("glyph " + name + ": a row of " + std::to_string(line.size()) +
                                              " hex digits for " + std::to_string(p.glyph.width) + " pixels");
                        for (int x = 0; x < p.glyph.width; ++x) {
                            int v = hex_digit(line[size_t(x / 4)]);
                            if (v < 0) throw lines.error("glyph " + name + ": its row is not hexadecimal");
                            // The leftmost pixel is a digit's highest bit: x = 5 reads the second
                            // digit shifted right by 2, so a C (1100) there gives 1.
                            p.glyph.pixels[size_t(y * p.glyph.width + x)] = uint8_t(v >> (3 - x % 4) & 1);
                        }
                    }
                } else if (k == "ENDCHAR") {
                    break;
                }
            }
            // Without DWIDTH the glyph advances by the width of its box.
            if (!have_width) p.glyph.advance = p.glyph.width;
            // A glyph without a BITMAP becomes a blank box, so its pixels still match its width
            // and height.
            if (p.glyph.pixels.empty()) p.glyph.pixels.assign(size_t(p.glyph.width * p.glyph.height), 0);
            if (p.code < 0) ++unencoded;
            else pending.push_back(std::move(p));
        }
    }
    if (!ended) throw lines.error("the font is cut short (no ENDFONT)");
    auto property_number = [&](const char* name, bool& found) {
        auto it = font.properties.find(name);
        found = it != font.properties.end();
        return found ? x_font_property_number(font, name, path) : 0;
    };
    font.ascent = property_number("FONT_ASCENT", have_ascent);
    font.descent = property_number("FONT_DESCENT", have_descent);
    // If either property is missing both values come from the bounding box, even when the other
    // was given, so that they add up to its height: 16 high at -2 gives ascent 14 and descent 2.
    if (!have_ascent || !have_descent) {
        if (!have_box) throw FontError(path + ": gives neither FONT_ASCENT and FONT_DESCENT nor a FONTBOUNDINGBOX");
        font.ascent = int(box_height + box_y), font.descent = int(-box_y);
    }
    CodeMap map = x_font_code_map(font, options, path);
    int unmapped = 0;
    for (Pending& p : pending) {
        uint32_t code = map.unicode(uint32_t(p.code));
        // The map answers 0 for a code without a character, so 0 is accepted only for code 0
        // itself. The upper limit matters for Unicode maps, which pass codes through unchecked.
        if ((!code && p.code != 0) || code > 0x10FFFF) {
            ++unmapped;
            continue;
        }
        font.glyphs.emplace(code, std::move(p.glyph));
    }
    if (unencoded) font.notes.push_back(std::to_string(unencoded) + " glyphs without a code are left out");
    if (unmapped)
        font.notes.push_back(std::to_string(unmapped) + " glyphs whose codes name no character of " + map.name() +
                             " are left out");
    // Also reached when glyphs were read but each was left out above.
    if (font.glyphs.empty()) throw FontError(path + ": a BDF font without a single glyph with a code");
    return font;
}
