/*
 * Turns the pixels of a text screen back into characters by looking up each 8 by 16 cell, or pair
 * of cells, in maps from glyph bitmap to UTF-8. The maps are built from the loaded fonts, from
 * font sets loaded earlier and from font files of a directory. A row is read left to right: exact
 * matches come first, plain or inverted, and then the nearest glyph by count of differing pixels.
 * Nearest-glyph results are cached until the loaded fonts change, so the fonts should be updated
 * before rows are read.
 */
#include "driver/cell_reader.h"

#include <bit>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <strings.h>

#include "fontformat/hangul_table.h"
#include "platform/far_memory.h"

namespace {

// The line glyphs 128-147 shown as box drawing: the frame pieces first, then further pieces.
const char* const LINE_GLYPHS[20] = {"┌", "─", "┐", "│", "─", "│", "└", "─", "┘", "├",
                                     "┤", "┬", "┴", "┼", "═", "║", "╔", "╗", "╚", "╝"};

// FNV-1a. The last parameter takes an earlier result, so several buffers can be chained into one
// sum, as the font check does.
uint64_t fnv(const uint8_t* p, size_t n, uint64_t h = 1469598103934665603ull) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

bool all_equal(const std::array<uint8_t, 16>& c, uint8_t v) {
    for (uint8_t b : c)
        if (b != v) return false;
    return true;
}

// The shadow is a checkerboard: 0xAA on even rows, 0x55 on odd ones.
bool is_shadow(const std::array<uint8_t, 16>& c) {
    for (int r = 0; r < 16; ++r)
        if (c[size_t(r)] != ((r & 1) ? 0x55 : 0xAA)) return false;
    return true;
}

// Johab bytes to UTF-8 through iconv; "" when iconv knows no such character.
class JohabDecoder {
public:
    // If iconv has no Johab converter, the handle stays at -1 and every decode gives an empty
    // string, so no two-byte codes are listed.
    JohabDecoder() : cd_(iconv_open("UTF-8", "JOHAB")) {}
    ~JohabDecoder() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    std::string decode(uint8_t first, uint8_t second) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return "";
        char in[2] = {char(first), char(second)};
        char out[8];
        char* src = in;
        char* dst = out;
        size_t src_left = 2, dst_left = sizeof out;
        // Puts the converter back in its initial state, so that a failed conversion cannot affect
        // the next character.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Input left over counts as a failure too: both bytes must have been used up.
        if (iconv(cd_, &src, &src_left, &dst, &dst_left) == size_t(-1) || src_left) return "";
        return std::string(out, size_t(dst - out));
    }

private:
    iconv_t cd_;
};

// The line piece that continues a stroke reaching the right edge of a glyph's right cell.
std::string right_edge_piece(const std::array<uint8_t, 16>& right) {
    // Looks at the rightmost pixel column only. Row 7 alone gives a thin line; rows 7 and 8 span 2
    // rows with 2 lit, so a thick one; rows 6 and 9 span 4 with 2 lit, so a double one.
    int first = -1, last = -1, count = 0;
    for (int r = 0; r < 16; ++r)
        if (right[size_t(r)] & 1) {
            if (first < 0) first = r;
            last = r, ++count;
        }
    if (count == 0) return " ";
    if (count == 1) return "─";
    return last - first + 1 == count ? "━" : "═";
}

}  // namespace

std::string single_byte_utf8(uint8_t code) {
    if (code >= 128 && code < 148) return LINE_GLYPHS[code - 128];
    if (code >= 32 && code < 127) return std::string(1, char(code));
    return " ";
}

size_t CellReader::CellHash::operator()(const Cell& c) const { return size_t(fnv(c.data(), c.size())); }
size_t CellReader::PairHash::operator()(const Pair& p) const { return size_t(fnv(p.data(), p.size())); }

// Cheap to call before every frame: while the three buffers have the same checksum, nothing is
// rebuilt and the cached guesses stay valid. If one of the buffers cannot be had, the maps of the
// last complete set stay in use.
void CellReader::update_fonts(const FontBuffers& fonts) {
    const uint8_t* eng = far_bytes(fonts.english_font, 148 * 16);
    const uint8_t* table = far_bytes(fonts.hangul_table, 31616);
    const uint8_t* symbols = far_bytes(fonts.symbol_font, 37696);
    if (!eng || !table || !symbols) return;
    uint64_t sum = fnv(symbols, 37696, fnv(table, 31616, fnv(eng, 148 * 16)));
    if (have_fonts_ && sum == font_checksum_) return;
    if (have_fonts_) {
        constexpr size_t KEPT_FONT_SETS = 8;
        // Cells drawn before a font change may still be on the screen, so the old maps are kept,
        // newest first. Beyond eight sets the oldest is dropped.
        earlier_.insert(earlier_.begin(), EarlierFonts{std::move(singles_), std::move(pairs_)});
        if (earlier_.size() > KEPT_FONT_SETS) earlier_.pop_back();
    }
    have_fonts_ = true;
    font_checksum_ = sum;
    // The maps may just have been moved from, which leaves their contents unspecified; clearing
    // makes them empty for certain. The guesses go too, since they were measured against the old
    // fonts.
    singles_.clear();
    pairs_.clear();
    guesses_.clear();
    pair_guesses_.clear();
    guess_distances_.clear();
    pair_guess_distances_.clear();
    // Later entries do not replace earlier ones: printable ASCII wins over look-alikes.
    for (int code = 32; code < 148; ++code) {
        if (code == 127) continue;
        Cell c;
        std::memcpy(c.data(), eng + code * 16, 16);
        // emplace keeps the entry already there, so the loop's order decides which code a shared
        // bitmap stands for.
        singles_.emplace(c, single_byte_utf8(uint8_t(code)));
    }
    for (const auto& [code, text] : two_byte_codes()) {
        Pair glyph;
        two_byte_glyph(fonts, code, glyph.data());
        add_pair(pairs_, glyph, text);
    }
}

// Every two-byte code the driver draws that iconv can name: whole syllables first, so that
// they win over a jamo standing alone that a font draws alike, then the jamo, then the symbols.
const std::vector<std::pair<uint16_t, std::string>>& CellReader::two_byte_codes() {
    // Built on first use and then reused, as the list depends on iconv and not on any font.
    if (!codes_.empty()) return codes_;
    JohabDecoder johab;
    auto add = [&](uint8_t first, uint8_t second) {
        std::string text = johab.decode(first, second);
        // The first byte goes into the low half: bytes 0x88 0x61 are stored as 0x6188.
        if (!text.empty()) codes_.emplace_back(uint16_t(first | second << 8), text);
    };
    // A code holds three five-bit fields: initial, vowel and final. 0x8861 gives 2, 3 and 1, a
    // whole syllable, so the first pass adds it; 0x8441 gives 1, 2 and 1 and waits for the second.
    // Low fields of 0 or above 0x1D are skipped.
    for (int pass = 0; pass < 2; ++pass)
        for (int code = 0x8441; code <= 0xD3FD; ++code) {
            uint8_t lo = uint8_t(code & 0xFF);
            if ((lo & 0x1F) == 0 || (lo & 0x1F) > 0x1D) continue;
            bool syllable = ((code >> 10) & 31) >= 2 && ((code >> 5) & 31) >= 3;
            if (syllable == (pass == 0)) add(uint8_t(code >> 8), lo);
        }
    for (int first = 0xD9; first <= 0xDE; ++first)
        for (int second = 0x31; second <= 0xFE; ++second)
            if (second <= 0x7E || second >= 0x91) add(uint8_t(first), uint8_t(second));
    return codes_;
}

// A glyph as the screen holds it (left cell's rows, then the right cell's), unless it is blank.
void CellReader::add_pair(std::unordered_map<Pair, std::string, PairHash>& map, const Pair& glyph,
                          const std::string& text) {
    // The glyph comes with left and right bytes alternating by row, while the map's key has all 16
    // left bytes first. Byte 5, the right half of row 2, moves to index 18.
    Pair split;
    bool blank = true;
    for (int r = 0; r < 16; ++r) {
        split[size_t(r)] = glyph[size_t(2 * r)];
        split[size_t(16 + r)] = glyph[size_t(2 * r + 1)];
        blank &= glyph[size_t(2 * r)] == 0 && glyph[size_t(2 * r + 1)] == 0;
    }
    if (!blank) map.emplace(split, text);
}

// These glyphs go into the directory's map rather than that of the loaded fonts, so a match there
// is marked as guessed. A file that yields no Hangul table adds nothing.
void CellReader::add_korean_font(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> table(HANGUL_TABLE_BYTES);
    if (!hangul_table_of_font_file(file.data(), file.size(), table.data())) return;
    for (const auto& [code, text] : two_byte_codes()) {
        Pair glyph;
        if (hangul_glyph_from_table(table.data(), code, glyph.data())) add_pair(directory_.pairs, glyph, text);
    }
}

void CellReader::add_extra_english_font(const std::vector<uint8_t>& font) {
    // 2048 bytes hold 128 glyphs of 16 bytes, enough for the highest code read here, 126.
    if (font.size() < 2048) return;
    for (int code = 33; code < 127; ++code) {
        Cell c;
        std::memcpy(c.data(), font.data() + code * 16, 16);
        // Kept twice: the list serves the search for the nearest glyph, the map the exact lookup.
        extra_singles_.emplace_back(c, std::string(1, char(code)));
        directory_.singles.emplace(c, std::string(1, char(code)));
    }
}

void CellReader::add_fonts_of_directory(const std::string& directory) {
    DIR* d = opendir(directory.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // At least one character must precede the four of the extension.
        if (name.size() < 5) continue;
        const char* ext = name.c_str() + name.size() - 4;
        bool english = strcasecmp(ext, ".eng") == 0, korean = strcasecmp(ext, ".kor") == 0;
        if (!english && !korean) continue;
        std::ifstream in(directory + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        std::vector<uint8_t> bytes(text.begin(), text.end());
        // Only 128 or 256 glyphs of 16 bytes are accepted as an English font; other sizes are
        // passed over.
        if (english && (bytes.size() == 2048 || bytes.size() == 4096)) add_extra_english_font(bytes);
        if (korean) add_korean_font(bytes);
    }
    closedir(d);
}

// Tries the loaded fonts, then earlier sets from the newest back, then the directory's fonts,
// whose matches are marked as guessed. On failure the output is left untouched, which lets the row
// reader try several variants of a cell with the same object.
bool CellReader::match_single(const Cell& c, CellText* out) const {
    auto it = singles_.find(c);
    if (it != singles_.end()) {
        out->utf8 = it->second;
        return true;
    }
    for (const EarlierFonts& e : earlier_)
        if (auto old = e.singles.find(c); old != e.singles.end()) {
            out->utf8 = old->second;
            return true;
        }
    if (auto other = directory_.singles.find(c); other != directory_.singles.end()) {
        out->utf8 = other->second;
        out->guessed = true;
        return true;
    }
    return false;
}

bool CellReader::match_pair(const Cell& l, const Cell& r, CellText* out) const {
    Pair p;
    std::memcpy(p.data(), l.data(), 16);
    std::memcpy(p.data() + 16, r.data(), 16);
    auto it = pairs_.find(p);
    const std::string* text = it != pairs_.end() ? &it->second : nullptr;
    // The loop ends at the first set that knows the pair, so the most recent one wins.
    for (size_t k = 0; !text && k < earlier_.size(); ++k)
        if (auto old = earlier_[k].pairs.find(p); old != earlier_[k].pairs.end()) text = &old->second;
    if (!text) {
        // Drawn in another font of the directory: found, but not in the fonts of this run.
        if (auto other = directory_.pairs.find(p); other != directory_.pairs.end()) {
            text = &other->second;
            out->guessed = true;
        }
    }
    if (!text) return false;
    out->utf8 = *text;
    out->wide = true;
    return true;
}

// A cell no loaded glyph explains: the closest glyph of any font we know, when it is close.
bool CellReader::guess_single(const Cell& c, CellText* out, int* distance) {
    auto cached = guesses_.find(c);
    if (cached != guesses_.end()) {
        *out = cached->second;
        *distance = guess_distances_[c];
        return !out->utf8.empty();
    }
    // The limit grows with the ink in the cell: with 20 lit pixels a distance of 10 is accepted
    // and 11 is not. A sparse cell therefore needs a nearly exact glyph.
    int lit = 0;
    for (uint8_t b : c) lit += std::popcount(b);
    int best = 1 << 30;
    std::string best_text;
    auto consider = [&](const Cell& g, const std::string& text) {
        int d = 0;
        for (size_t i = 0; i < 16; ++i) d += std::popcount(uint8_t(g[i] ^ c[i]));
        // On a tie the first glyph considered stays, so the directory's fonts, searched first, win
        // over the loaded ones.
        if (d < best) best = d, best_text = text;
    };
    for (const auto& [g, text] : extra_singles_) consider(g, text);
    for (const auto& [g, text] : singles_)
        if (text != " ") consider(g, text);
    CellText t;
    t.guessed = true;
    // Close means: fewer wrong pixels than half the lit ones.
    t.utf8 = (best * 2 <= lit && lit > 0) ? best_text : "";
    guesses_[c] = t;
    guess_distances_[c] = best;
    *out = t;
    *distance = best;
    return !t.utf8.empty();
}

// Two cells no loaded glyph explains: the closest two-byte character of the loaded fonts.
bool CellReader::guess_pair(const Cell& l, const Cell& r, CellText* out, int* distance) {
    Pair p;
    std::memcpy(p.data(), l.data(), 16);
    std::memcpy(p.data() + 16, r.data(), 16);
    auto cached = pair_guesses_.find(p);
    if (cached != pair_guesses_.end()) {
        *out = cached->second;
        *distance = pair_guess_distances_[p];
        return !out->utf8.empty();
    }
    int lit = 0;
    for (uint8_t b : p) lit += std::popcount(b);
    int best = 1 << 30;
    const std::string* best_text = nullptr;
    for (const auto& [g, text] : pairs_) {
        int d = 0;
        // Counting stops once the glyph can no longer beat the best so far. The partial sum is
        // then at least as large as the best, so the next line rejects it.
        for (size_t i = 0; i < 32 && d < best; ++i) d += std::popcount(uint8_t(g[i] ^ p[i]));
        if (d < best) best = d, best_text = &text;
    }
    CellText t;
    t.guessed = true;
    t.wide = true;
    t.utf8 = (best_text && best * 2 <= lit && lit > 0) ? *best_text : "";
    pair_guesses_[p] = t;
    pair_guess_distances_[p] = best;
    *out = t;
    *distance = best;
    return !t.utf8.empty();
}

// Returns one entry per column. A wide character fills two: its text in the left one and an empty
// string in the right, so column numbers still hold and joining the texts does not repeat it.
std::vector<CellText> CellReader::read_row(const Framebuffer& fb, int row) {
    int cols = fb.columns();
    std::vector<CellText> out(static_cast<size_t>(cols));
    auto cell_at = [&](int x) {
        Cell c;
        for (int r = 0; r < 16; ++r) c[size_t(r)] = fb.cell_byte(x, row, r);
        return c;
    };
    auto inverted = [](Cell c) {
        for (uint8_t& b : c) b = uint8_t(~b);
        return c;
    };
    // Underlining is undone by inverting the two bottom rows, so glyph pixels there can be
    // recovered too: 0x18 under an underline shows as 0xE7 and turns back into 0x18.
    auto underline_removed = [](Cell c) {
        c[14] = uint8_t(~c[14]);
        c[15] = uint8_t(~c[15]);
        return c;
    };
    for (int x = 0; x < cols;) {
        Cell c = cell_at(x);
        CellText t;
        // Blank, solid and shadow cells are settled before any glyph lookup, so a wide glyph is
        // looked for only where its left cell is none of these.
        if (all_equal(c, 0)) {
            out[size_t(x++)] = t;
            continue;
        }
        if (all_equal(c, 0xFF)) {
            t.reverse = true;
            out[size_t(x++)] = t;
            continue;
        }
        if (is_shadow(c)) {
            t.shadow = true;
            out[size_t(x++)] = t;
            continue;
        }
        // Pairs go before single cells, since the left half of a wide glyph could also match a
        // single-byte one. Both halves must match in the same polarity, and the last column has no
        // partner to try.
        if (x + 1 < cols) {
            Cell r = cell_at(x + 1);
            CellText w;
            bool found = match_pair(c, r, &w);
            if (!found && match_pair(inverted(c), inverted(r), &w)) found = true, w.reverse = true;
            if (found) {
                // The stroke test counts lit pixels, so a reversed cell is inverted back first.
                w.pad = right_edge_piece(w.reverse ? inverted(r) : r);
                out[size_t(x)] = w;
                CellText right;
                right.utf8 = "";
                right.reverse = w.reverse;
                out[size_t(x + 1)] = right;
                x += 2;
                continue;
            }
        }
        // The plain form comes first, and each later test undoes one more combination of reverse
        // and underline. The branch is empty because the match has already filled in the text.
        if (match_single(c, &t)) {
        } else if (match_single(inverted(c), &t)) {
            t.reverse = true;
        } else if (match_single(underline_removed(c), &t)) {
            t.underline = true;
        } else if (match_single(underline_removed(inverted(c)), &t)) {
            t.reverse = t.underline = true;
        } else {
            // More lit pixels than dark ones: a light cell with dark writing.
            int lit = 0;
            for (uint8_t b : c) lit += std::popcount(b);
            // A cell has 128 pixels, so 64 is half. The left cell's verdict is used for its
            // neighbour too, because a wide character has one polarity.
            bool light = lit > 64;
            Cell plain = light ? inverted(c) : c;
            int single_distance = 0;
            bool single = guess_single(plain, &t, &single_distance);
            if (x + 1 < cols) {
                Cell r = cell_at(x + 1);
                Cell plain_r = light ? inverted(r) : r;
                CellText w, next;
                int pair_distance = 0, next_distance = 0;
                bool pair = guess_pair(plain, plain_r, &w, &pair_distance);
                guess_single(plain_r, &next, &next_distance);
                // A wide reading must beat two single ones: a pair distance of 9 wins over 5 + 6 =
                // 11, while 11 would not. If the left cell has no close single glyph, any close
                // pair is taken.
                if (pair && (!single || pair_distance < single_distance + next_distance)) {
                    w.reverse = light;
                    out[size_t(x)] = w;
                    CellText right;
                    right.utf8 = "";
                    right.reverse = light;
                    out[size_t(x + 1)] = right;
                    x += 2;
                    continue;
                }
            }
            if (!single) t.utf8 = "\xC2\xB7";  // middle dot: nothing is close
            t.reverse = light;
            t.guessed = true;
        }
        out[size_t(x++)] = t;
    }
    return out;
}
