/*
 * Turns a choice of characters into titled parts of labelled lines, and paints such parts as
 * pictures. sheet_parts builds the parts and codes_of flattens them, so that a font can be read
 * for just those codes. write_sheet and write_comparison then measure the parts, make a picture of
 * that size and paint through the shared draw_parts, so measuring and painting must keep to the
 * same steps. write_plain_text goes from text to pixels without parts.
 */
#include "commands/sheet_layout.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "dos/drawn_font.h"
#include "korean_forms.h"
#include "legibility.h"
#include "picture/picture.h"
#include "pieces.h"
#include "small_fonts.h"

const std::set<std::string> SHEET_VALUE_OPTIONS = {"--text", "--page"};
const std::set<std::string> SHEET_FLAG_OPTIONS = {"--ks"};

namespace {

// PAGES rounds up, so that a short last page counts: the 11,172 syllables from U+AC00 to U+D7A3
// make 11 pages, the last of 932.
constexpr int PAGE_SYLLABLES = 1024, PER_LINE = 32, PAGES = (SYLLABLES + PAGE_SYLLABLES - 1) / PAGE_SYLLABLES;
// Marks a gap in a line's codes: it takes up a cell but is not drawn, counted or looked up in a
// font.
constexpr uint32_t NO_CHARACTER = 0;
// LABEL has room for six characters 8 pixels wide, so a label such as AC00 or 16-48 keeps a blank
// before the first cell.
constexpr int CELL = 16, GAP = 2, MARGIN = 8, LABEL = 6 * 8;

std::string hex4(uint32_t code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", unsigned(code));
    return buf;
}

// Encodes one code point as UTF-8. Shifts bind tighter than & and |, so the unbracketed forms
// work: U+AC00 gives 0xE0 | 0xA, 0x80 | 0x30 and 0x80 | 0, the bytes EA B0 80.
std::string utf8(uint32_t c) {
    std::string s;
    if (c < 0x80) s += char(c);
    else if (c < 0x800) s += char(0xC0 | c >> 6), s += char(0x80 | (c & 0x3F));
    else if (c < 0x10000) s += char(0xE0 | c >> 12), s += char(0x80 | (c >> 6 & 0x3F)), s += char(0x80 | (c & 0x3F));
    else
        s += char(0xF0 | c >> 18), s += char(0x80 | (c >> 12 & 0x3F)), s += char(0x80 | (c >> 6 & 0x3F)),
            s += char(0x80 | (c & 0x3F));
    return s;
}

// Counts pages from 0, while the title counts from 1. Page 10 starts at U+D400 and would run to
// U+D7FF, but is cut at U+D7A3, which leaves 29 full lines and one of 4.
SheetPart syllable_page(int page) {
    uint32_t first = 0xAC00 + uint32_t(page * PAGE_SYLLABLES);
    uint32_t last = std::min<uint32_t>(0xD7A3, first + PAGE_SYLLABLES - 1);
    SheetPart part{"Page " + std::to_string(page + 1) + " of " + std::to_string(PAGES) + ": U+" + hex4(first) + "-U+" +
                       hex4(last) + " " + utf8(first) + "-" + utf8(last),
                   {}};
    for (uint32_t c = first; c <= last; c += PER_LINE) {
        SheetLine l{hex4(c), {}};
        for (uint32_t k = c; k <= std::min(last, c + PER_LINE - 1); ++k) l.codes.push_back(k);
        part.lines.push_back(l);
    }
    return part;
}

// KS X 1001 rows 16-40, each row in two lines of 47.
SheetPart ks_syllables() {
    // The 25 rows of 94 positions make up the 2,350. A line's label is its row and first column,
    // such as 16-01 and 16-48.
    SheetPart part{"The 2,350 syllables of KS X 1001 (rows 16-40)", {}};
    for (int row = 16; row <= 40; ++row)
        for (int half = 0; half < 2; ++half) {
            char label[16];
            std::snprintf(label, sizeof label, "%02d-%02d", row, half * 47 + 1);
            SheetLine l{label, {}};
            for (int col = half * 47 + 1; col <= half * 47 + 47; ++col)
                if (uint32_t u = ks_position_unicode(row, col)) l.codes.push_back(u);
            part.lines.push_back(l);
        }
    return part;
}

SheetPart text_part(const std::string& text) {
    SheetPart part{"", {}};
    SheetLine l;
    for (uint32_t c : code_points(text)) {
        // A full line is closed only when something follows it. So a text of exactly 32 characters
        // stays one line, and a line break right after the 32nd closes that line without adding an
        // empty one.
        if (c == '\n' || l.codes.size() == size_t(PER_LINE)) {
            part.lines.push_back(l);
            l = SheetLine{};
            if (c == '\n') continue;
        }
        // A space is a gap between words, not a character to show.
        l.codes.push_back(c == ' ' ? NO_CHARACTER : c);
    }
    // A line break at the end adds no empty line, yet the part has at least one line even for an
    // empty text.
    if (!l.codes.empty() || part.lines.empty()) part.lines.push_back(l);
    return part;
}

// Needs dos.form to be set. A label gives the code of the line's first glyph only; nothing here
// takes the codes after it to be consecutive.
SheetPart own_characters(const DosFile& dos) {
    SheetPart part{"", {}};
    std::vector<NamedGlyph> drawn = drawn_glyphs(*dos.form, dos.bytes);
    for (size_t k = 0; k < drawn.size(); k += PER_LINE) {
        SheetLine l{hex4(drawn[k].code), {}};
        for (size_t j = k; j < std::min(drawn.size(), k + PER_LINE); ++j) l.codes.push_back(drawn[j].code);
        part.lines.push_back(l);
    }
    return part;
}

int widest_line(const std::vector<SheetPart>& parts) {
    // Starts at 1 so that a picture keeps the width of one cell even when no line has codes.
    size_t n = 1;
    for (const SheetPart& p : parts)
        for (const SheetLine& l : p.lines) n = std::max(n, l.codes.size());
    return int(n);
}

// The height of the parts: a title row above each part that has one, a row per line.
int height_of(const std::vector<SheetPart>& parts, int header_rows) {
    int h = MARGIN + header_rows * 18;
    // The 22 is the 4 above and 18 below a title in draw_parts, and the 6 its gap after a part; a
    // change there has to be made here too, or the last rows no longer fit. One untitled part of
    // two lines under two header rows takes 8 + 36 + 36 + 6 + 8 = 94 pixels.
    for (const SheetPart& p : parts) h += (p.title.empty() ? 0 : 22) + int(p.lines.size()) * (CELL + GAP) + 6;
    return h + MARGIN;
}

// A glyph in its 16-pixel cell: a narrow one in the middle.
void put(Picture& pic, int x, int y, const UnifontGlyph& g, Colour c) {
    pic.glyph(g.wide ? x : x + 4, y, g.bits, g.wide, c);
}

// Lays two glyphs over each other in one cell and colours each pixel by which of them has it; a
// pixel neither has keeps the ground.
void pixel_colours(Picture& pic, int x, int y, const UnifontGlyph& a, const UnifontGlyph& b) {
    for (int r = 0; r < 16; ++r)
        for (int col = 0; col < 16; ++col) {
            auto lit = [&](const UnifontGlyph& g) {
                // A narrow glyph sits in cell columns 4 to 11, as put places it. Column 10 of row
                // 3 is byte 7, mask 0x20, in a wide glyph, but glyph column 6, byte 6, mask 0x02,
                // in a narrow one: narrow rows also start at every second byte.
                int gx = col - (g.wide ? 0 : 4);
                if (gx < 0 || gx >= (g.wide ? 16 : 8)) return false;
                return bool(g.bits[size_t(2 * r + gx / 8)] & (0x80 >> (gx % 8)));
            };
            bool in_a = lit(a), in_b = lit(b);
            if (in_a && in_b) pic.fill(x + col, y + r, 1, 1, Colour::ink);
            else if (in_a) pic.fill(x + col, y + r, 1, 1, Colour::only_first);
            else if (in_b) pic.fill(x + col, y + r, 1, 1, Colour::only_second);
        }
}

// Draws the parts from row y down: each part's title, then each line's label and its
// characters, each through draw(x, y, code) in its cell (a gap draws nothing). Returns the row
// below the last part.
template <class Draw>
int draw_parts(Picture& pic, int y, const std::vector<SheetPart>& parts, Draw draw) {
    for (const SheetPart& part : parts) {
        if (!part.title.empty()) {
            y += 4;
            pic.text(MARGIN, y, part.title);
            y += 18;
        }
        for (const SheetLine& l : part.lines) {
            pic.text(MARGIN, y, l.label);
            int x = MARGIN + LABEL;
            for (uint32_t c : l.codes) {
                if (c != NO_CHARACTER) draw(x, y, c);
                x += CELL + GAP;
            }
            y += CELL + GAP;
        }
        y += 6;
    }
    return y;
}

// The pixels two glyphs differ in, each placed in its 16-pixel cell as drawn.
int cell_distance(const UnifontGlyph& a, const UnifontGlyph& b) {
    // Moves a narrow glyph to the middle four columns in, so a row 0xFF becomes 0x0F 0xF0. Without
    // this, a narrow and a wide glyph would be compared 4 pixels out of line with what the sheet
    // shows.
    auto placed = [](const UnifontGlyph& g) {
        if (g.wide) return g.bits;
        Glyph16 out{};
        for (size_t r = 0; r < 16; ++r)
            out[2 * r] = uint8_t(g.bits[2 * r] >> 4), out[2 * r + 1] = uint8_t(g.bits[2 * r] << 4);
        return out;
    };
    return differing_pixels(placed(a), placed(b));
}

}  // namespace

std::vector<SheetPart> sheet_parts(const CommandLine& line, const std::optional<DosFile>& dos) {
    int choices = line.has("--ks") + line.has("--text") + line.has("--page");
    if (choices > 1) throw UsageError("--ks, --text and --page each choose what is drawn; give one of them");
    if (line.has("--ks")) return {ks_syllables()};
    if (auto text = line.value("--text")) {
        if (text->empty()) throw UsageError("--text needs the characters to draw");
        return {text_part(*text)};
    }
    // --page counts from 1 and syllable_page from 0.
    if (auto page = line.number("--page", 1, PAGES)) return {syllable_page(*page - 1)};
    // An explicit choice has returned by now, so it wins over the font's own characters. Korean
    // DOS fonts and fonts of other formats go on to all the syllable pages.
    if (dos && dos->form->kind != DosKind::korean) return {own_characters(*dos)};
    std::vector<SheetPart> parts;
    for (int p = 0; p < PAGES; ++p) parts.push_back(syllable_page(p));
    return parts;
}

std::vector<uint32_t> codes_of(const std::vector<SheetPart>& parts) {
    std::vector<uint32_t> codes;
    // seen only detects repeats; codes keeps the order of first appearance, which the set would
    // lose by sorting.
    std::set<uint32_t> seen;
    for (const SheetPart& p : parts)
        for (const SheetLine& l : p.lines)
            for (uint32_t c : l.codes)
                if (c != NO_CHARACTER && seen.insert(c).second) codes.push_back(c);
    return codes;
}

void write_sheet(const ViewFont& font, const std::vector<SheetPart>& parts, int scale, const std::string& path,
                 bool replace) {
    const int per_line = widest_line(parts);
    // The header texts can be wider than the cells. Lines of 32 need 16 + 48 + 32 * 18 = 640
    // pixels, and a long path widens the picture beyond that.
    const int width = std::max({2 * MARGIN + LABEL + per_line * (CELL + GAP), 2 * MARGIN + text_width(font.path),
                                2 * MARGIN + text_width(font.description)});
    // The 2 header rows are the path and the description, and must agree with the 2 * 18 added to
    // y below.
    Picture pic(width, height_of(parts, 2), scale);
    int y = MARGIN;
    pic.text(MARGIN, y, font.path);
    pic.text(MARGIN, y + 18, font.description);
    y += 2 * 18;
    draw_parts(pic, y, parts, [&](int x, int top, uint32_t c) {
        auto it = font.glyphs.find(c);
        if (it == font.glyphs.end()) pic.fill(x, top, CELL, CELL, Colour::missing);
        else put(pic, x, top, it->second, Colour::ink);
    });
    pic.write_png(path, replace);
}

void write_plain_text(const ViewFont& font, const std::string& text, int per_line, int scale, const std::string& path,
                      bool replace) {
    constexpr int LINE_GAP = 8, PLAIN_MARGIN = 16;
    // Starts with one empty line, so back() is valid from the first character on. Unlike
    // text_part, this keeps an empty line after a line break that ends the text.
    std::vector<std::vector<uint32_t>> lines(1);
    for (uint32_t c : code_points(text)) {
        if (c == '\n') {
            lines.emplace_back();
            continue;
        }
        if (int(lines.back().size()) == per_line) lines.emplace_back();
        lines.back().push_back(c);
    }
    // Used for both measuring and painting, so that the widest line fits exactly. A character the
    // font lacks moves on by 8 pixels, as a narrow one does.
    auto advance = [&](uint32_t c) {
        auto it = font.glyphs.find(c);
        return it != font.glyphs.end() && it->second.wide ? CELL : CELL / 2;
    };
    int widest = 0;
    for (const auto& l : lines) {
        int w = 0;
        for (uint32_t c : l) w += advance(c);
        widest = std::max(widest, w);
    }
    // There is one gap fewer than there are lines: three lines take 32 + 3 * 24 - 8 = 96 pixels.
    Picture pic(2 * PLAIN_MARGIN + widest, 2 * PLAIN_MARGIN + int(lines.size()) * (CELL + LINE_GAP) - LINE_GAP, scale);
    int y = PLAIN_MARGIN;
    for (const auto& l : lines) {
        int x = PLAIN_MARGIN;
        for (uint32_t c : l) {
            auto it = font.glyphs.find(c);
            if (it != font.glyphs.end() && c != ' ') pic.glyph(x, y, it->second.bits, it->second.wide, Colour::ink);
            x += advance(c);
        }
        y += CELL + LINE_GAP;
    }
    pic.write_png(path, replace);
}

CompareFigures write_comparison(const ViewFont& first, const ViewFont& second, std::vector<SheetPart> parts,
                                bool differences_only, int scale, const std::string& path, bool replace) {
    CompareFigures f;
    // A character only one font has differs; one that both lack does not.
    auto differs = [&](uint32_t c) {
        auto a = first.glyphs.find(c), b = second.glyphs.find(c);
        if (a == first.glyphs.end() || b == second.glyphs.end()) return (a == first.glyphs.end()) != (b == second.glyphs.end());
        return cell_distance(a->second, b->second) != 0;
    };
    // The figures are taken before differences_only thins the parts, so they cover everything
    // chosen, and a character that appears twice counts twice. only_first and only_second are
    // included in differing, but add nothing to differing_pixels or worst.
    for (SheetPart& part : parts)
        for (SheetLine& l : part.lines)
            for (uint32_t c : l.codes) {
                if (c == NO_CHARACTER) continue;
                auto a = first.glyphs.find(c), b = second.glyphs.find(c);
                bool has_a = a != first.glyphs.end(), has_b = b != second.glyphs.end();
                f.shown++;
                if (!has_a && !has_b) f.missing_both++;
                else if (!has_b) f.only_first++, f.differing++;
                else if (!has_a) f.only_second++, f.differing++;
                else if (int d = cell_distance(a->second, b->second)) {
                    f.differing++;
                    f.differing_pixels += d;
                    // Of several equally bad characters the first is kept; worst_code stays 0 when
                    // no pair differs in pixels.
                    if (d > f.worst) f.worst = d, f.worst_code = c;
                }
            }
    if (differences_only) {
        // The differing characters only, gathered into full lines again.
        std::vector<SheetPart> kept;
        // A part without differences is dropped along with its title. The rest are regrouped 16 to
        // a line, where the label names only the first code, since the next ones may lie far
        // apart.
        for (SheetPart& part : parts) {
            std::vector<uint32_t> codes;
            for (SheetLine& l : part.lines)
                for (uint32_t c : l.codes)
                    if (c != NO_CHARACTER && differs(c)) codes.push_back(c);
            if (codes.empty()) continue;
            SheetPart p{part.title, {}};
            for (size_t k = 0; k < codes.size(); k += 16) {
                SheetLine l{hex4(codes[k]), {}};
                for (size_t j = k; j < std::min(codes.size(), k + 16); ++j) l.codes.push_back(codes[j]);
                p.lines.push_back(l);
            }
            kept.push_back(p);
        }
        // Keeps one part with a title and no lines, so that the picture says why it is empty.
        if (kept.empty()) kept.push_back(SheetPart{"No character is drawn otherwise", {}});
        parts = kept;
    }
    const int per_line = widest_line(parts);
    // The width of one font's half without labels. The right half repeats the left one panel + 16
    // pixels further on, which is why width counts two panels but one LABEL.
    const int panel = per_line * (CELL + GAP);
    const std::string left_label = "left:  " + first.path + " (" + first.description + ")",
                      right_label = "right: " + second.path + " (" + second.description + ")";
    const int width = std::max({2 * MARGIN + LABEL + 2 * panel + 16, 2 * MARGIN + text_width(left_label),
                                2 * MARGIN + text_width(right_label)});
    // The 3 header rows are the two font labels and the colour key, matching the 3 * 18 added to y
    // below.
    Picture pic(width, height_of(parts, 3), scale);
    int y = MARGIN;
    pic.text(MARGIN, y, left_label);
    pic.text(MARGIN, y + 18, right_label);
    int key = MARGIN;
    pic.text(key, y + 36, "differing: ");
    key += text_width("differing: ");
    pic.fill(key, y + 36, 16, 16, Colour::differs);
    key += 20;
    key += pic.text(key, y + 36, "  only left: ");
    pic.fill(key, y + 40, 8, 8, Colour::only_first);
    key += 12;
    key += pic.text(key, y + 36, "  only right: ");
    pic.fill(key, y + 40, 8, 8, Colour::only_second);
    y += 3 * 18;
    y = draw_parts(pic, y, parts, [&](int x, int top, uint32_t c) {
        auto a = first.glyphs.find(c), b = second.glyphs.find(c);
        bool has_a = a != first.glyphs.end(), has_b = b != second.glyphs.end();
        int right = x + panel + 16;
        if (differs(c)) {
            // Painted before the glyphs, which would otherwise be covered. At CELL + 2 pixels a
            // side, the grounds of neighbouring cells just meet across the GAP.
            pic.fill(x - 1, top - 1, CELL + 2, CELL + 2, Colour::differs);
            pic.fill(right - 1, top - 1, CELL + 2, CELL + 2, Colour::differs);
        }
        if (has_a) put(pic, x, top, a->second, Colour::ink);
        else pic.fill(x, top, CELL, CELL, Colour::missing);
        if (has_a && has_b) pixel_colours(pic, right, top, a->second, b->second);
        else if (has_b) put(pic, right, top, b->second, Colour::only_second);
        else pic.fill(right, top, CELL, CELL, Colour::missing);
    });
    // Drawn last because its length depends on the y that draw_parts returns. It stands in the 16
    // pixels between the two halves.
    pic.fill(MARGIN + LABEL + panel + 6, MARGIN + 3 * 18, 1, y - MARGIN - 3 * 18, Colour::rule);
    pic.write_png(path, replace);
    return f;
}
