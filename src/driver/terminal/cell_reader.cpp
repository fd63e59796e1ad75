#include "driver/terminal/cell_reader.h"

#include <algorithm>
#include <cstring>
#include <iconv.h>
#include <mutex>

#include "driver/terminal/terminal_width.h"
#include "driverformat/font_buffers.h"
#include "fontformat/glyph_layout.h"
#include "fontformat/hangul_table.h"
#include "platform/dos_directory.h"
#include "platform/dos_files.h"
#include "platform/far_memory.h"

namespace {

// The glyphs of the English font the driver draws (codes 0-147).
constexpr size_t ENGLISH_BYTES = 148 * 16;
// The program's glyph table is the table the font forms compose.
static_assert(HANGUL_GLYPH_TABLE_SIZE == HANGUL_TABLE_BYTES);

// The line glyphs 128-147 shown as box drawing: the frame pieces first, then further pieces.
const char* const LINE_GLYPHS[20] = {"┌", "─", "┐", "│", "─", "│", "└", "─", "┘", "├",
                                     "┤", "┬", "┴", "┼", "═", "║", "╔", "╗", "╚", "╝"};
// The PC's pictures of codes 1-31, which the English fonts carry (code 21, the section sign, by
// its code point).
const char* const PC_PICTURES[32] = {" ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙",
                                     "♂", "♀", "♪", "♫", "☼", "►", "◄", "↕", "‼", "¶", "\u00A7",
                                     "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};

uint64_t fnv(const uint8_t* p, size_t n, uint64_t h = 1469598103934665603ull) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Bits set in a byte, from a table: the nearest-glyph search runs on any x86-64, with or
// without a population-count instruction, and calls no library helper for it.
constexpr std::array<uint8_t, 256> BIT_COUNT = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[size_t(i)] = uint8_t((i & 1) + (i >> 1 & 1) + (i >> 2 & 1) + (i >> 3 & 1) +
                                                        (i >> 4 & 1) + (i >> 5 & 1) + (i >> 6 & 1) + (i >> 7 & 1));
    return t;
}();

template <size_t N>
int lit_pixels(const std::array<uint8_t, N>& a) {
    int n = 0;
    for (uint8_t b : a) n += BIT_COUNT[b];
    return n;
}

bool all_equal(const std::array<uint8_t, 16>& c, uint8_t v) {
    for (uint8_t b : c)
        if (b != v) return false;
    return true;
}

bool blank(const std::array<uint8_t, 16>& c) { return all_equal(c, 0) || all_equal(c, 0xFF); }

bool is_shadow(const std::array<uint8_t, 16>& c) {
    for (int r = 0; r < 16; ++r)
        if (c[size_t(r)] != ((r & 1) ? 0x55 : 0xAA)) return false;
    return true;
}

std::array<uint8_t, 16> inverted(std::array<uint8_t, 16> c) {
    for (uint8_t& b : c) b = uint8_t(~b);
    return c;
}

std::array<uint8_t, 16> underline_flipped(std::array<uint8_t, 16> c) {
    c[14] = uint8_t(~c[14]);
    c[15] = uint8_t(~c[15]);
    return c;
}

// The pixels of the cell at column x, top row first.
std::array<uint8_t, 16> cell_at(const Framebuffer& fb, int x, int row) {
    std::array<uint8_t, 16> c;
    for (int r = 0; r < 16; ++r) c[size_t(r)] = fb.cell_byte(x, row, r);
    return c;
}

// What fills the second column of a wide character that terminals show one column wide: box
// drawing whose stroke runs on to the right edge of its right half (drawn inverted or not)
// continues as a line piece, anything else as a space.
std::string wide_pad(const std::string& utf8, std::array<uint8_t, 16> right, bool inverse) {
    uint32_t cp = utf8_first_code_point(utf8);
    if (cp < 0x2500 || cp > 0x257F) return " ";
    if (inverse) right = inverted(right);
    int first = -1, last = -1, count = 0;
    for (int k = 0; k < 16; ++k)
        if (right[size_t(k)] & 1) {
            if (first < 0) first = k;
            last = k, ++count;
        }
    return count == 0 ? " " : count == 1 ? "─" : last - first + 1 == count ? "━" : "═";
}

// A wide character at x, and its right half, which shows nothing of its own, at x + 1.
void put_wide(std::vector<CellText>& out, int x, const CellText& wide) {
    CellText half;
    half.utf8 = "";
    half.reverse = wide.reverse;
    out[size_t(x)] = wide;
    out[size_t(x + 1)] = half;
}

// How the cell's pixels now relate to those drawn: the same, inverted, with the English
// cursor mark, or both; false when they are something else.
bool same_glyph(const std::array<uint8_t, 16>& now, const std::array<uint8_t, 16>& drawn, bool* inverse,
                bool* underline) {
    const std::array<uint8_t, 16> inv = inverted(drawn);
    if (now == drawn) return *inverse = false, *underline = false, true;
    if (now == inv) return *inverse = true, *underline = false, true;
    if (now == underline_flipped(drawn)) return *inverse = false, *underline = true, true;
    if (now == underline_flipped(inv)) return *inverse = true, *underline = true, true;
    return false;
}

// Two-byte codes to UTF-8 through glibc's converters, each code once.
class Iconv {
public:
    explicit Iconv(const char* from) : cd_(iconv_open("UTF-8", from)) {}
    ~Iconv() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    std::string decode(uint8_t first, uint8_t second) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return "";
        char in[2] = {char(first), char(second)};
        char out[8];
        char* src = in;
        char* dst = out;
        size_t src_left = 2, dst_left = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &src, &src_left, &dst, &dst_left) == size_t(-1) || src_left) return "";
        return std::string(out, size_t(dst - out));
    }

private:
    iconv_t cd_;
};

// The 16 x 16 picture of a two-byte code in a set of font bytes (symbol font and glyph table).
bool glyph_of(const std::vector<uint8_t>& table, const std::vector<uint8_t>& symbols, uint16_t code, uint8_t out[32]) {
    int symbol = symbol_glyph_number(uint8_t(code & 0xFF), uint8_t(code >> 8));
    if (symbol >= 0) {
        size_t at = size_t(symbol) * 32;
        if (at + 32 > symbols.size()) return false;
        std::memcpy(out, symbols.data() + at, 32);
        return true;
    }
    return hangul_glyph_from_table(table.data(), code, out);
}

// A DOS file read whole through the substitute PC's file layer, leaving the program's last
// error number and the faults a test injected as they were.
bool read_dos_file(const std::string& path, int32_t expected_length, std::vector<uint8_t>* bytes) {
    int saved_errno = dos_errno;
    DosFaults saved_faults = dos_faults;
    dos_faults = DosFaults{};
    bool ok = false;
    DosHandle h = dos_open_read(path.c_str());
    if (h != DOS_NO_HANDLE) {
        int32_t length = dos_file_length(h);
        if (length == expected_length) {
            bytes->assign(size_t(length), 0);
            int32_t got = 0;
            while (got < length) {
                int32_t n = dos_read(h, bytes->data() + got, uint16_t(std::min<int32_t>(length - got, 0x8000)));
                if (n <= 0) break;
                got += n;
            }
            ok = got == length;
        }
        dos_close(h);
    }
    dos_errno = saved_errno;
    dos_faults = saved_faults;
    return ok;
}

bool korean_font_length(int32_t n) {
    return n == int32_t(JAMO_FONT_10_SETS) || n == int32_t(JAMO_FONT_8_SETS) || n == int32_t(JAMO_FONT_8_SETS_LONG) ||
           n == int32_t(GLYPH_TABLE_FONT);
}

}  // namespace

std::string single_byte_utf8(uint8_t code) { return CellReader::name_single(code); }

std::string CellReader::name_single(uint8_t code) {
    if (code >= 128 && code < 148) return LINE_GLYPHS[code - 128];
    if (code >= 32 && code < 127) return std::string(1, char(code));
    if (code > 0 && code < 32) return PC_PICTURES[code];
    if (code == 127) return "⌂";
    return " ";
}

std::string CellReader::name_two_byte(uint16_t code) {
    uint8_t lead = uint8_t(code & 0xFF), trail = uint8_t(code >> 8);
    if (lead == 0xD4) return trail >= 0x80 ? utf8_of_code_point(0x2500u + (trail - 0x80u)) : "";
    int row = 0, col = 0;
    if (symbol_ks_position(lead, trail, row, col)) {
        if (symbol_glyph_number(lead, trail) < 0) return "";
        // The symbol font holds KS X 1001's characters by row and column, which is what
        // EUC-KR encodes directly (row 4's jamo included, which Johab codes elsewhere).
        static std::mutex lock;
        static std::unordered_map<uint16_t, std::string> cache;
        static Iconv euc_kr("EUC-KR");
        std::lock_guard<std::mutex> guard(lock);
        auto it = cache.find(code);
        if (it == cache.end()) it = cache.emplace(code, euc_kr.decode(uint8_t(0xA0 + row), uint8_t(0xA0 + col))).first;
        return it->second;
    }
    JamoIndices j;
    uint16_t johab = uint16_t(lead << 8 | trail);
    if (!johab_jamo(johab, j)) return "";
    if (j.initial > 0 && j.vowel > 0)
        return utf8_of_code_point(0xAC00u + uint32_t(((j.initial - 1) * 21 + (j.vowel - 1)) * 28 + j.final));
    // A jamo standing alone: what the Johab converter makes of it. A syllable being typed that
    // lacks its initial or its vowel (no character of its own) is spelt in conjoining jamo,
    // with the fillers where a part is missing: one wide character in the terminals that join
    // them, two columns in all.
    static std::mutex lock;
    static std::unordered_map<uint16_t, std::string> cache;
    static Iconv johab_converter("JOHAB");
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(code);
    if (it == cache.end()) {
        std::string name = johab_converter.decode(lead, trail);
        if (name.empty() && (j.initial > 0 || j.vowel > 0 || j.final > 0)) {
            name = utf8_of_code_point(j.initial > 0 ? 0x1100u + uint32_t(j.initial - 1) : 0x115Fu);
            name += utf8_of_code_point(j.vowel > 0 ? 0x1161u + uint32_t(j.vowel - 1) : 0x1160u);
            if (j.final > 0) name += utf8_of_code_point(0x11A8u + uint32_t(j.final - 1));
        }
        it = cache.emplace(code, name).first;
    }
    return it->second;
}

size_t CellReader::CellHash::operator()(const Cell& c) const { return size_t(fnv(c.data(), c.size())); }
size_t CellReader::PairHash::operator()(const Pair& p) const { return size_t(fnv(p.data(), p.size())); }

void CellReader::update_fonts(const FontBuffers& fonts) {
    const uint8_t* eng = far_bytes(fonts.english_font, ENGLISH_BYTES);
    const uint8_t* table = far_bytes(fonts.hangul_table, HANGUL_GLYPH_TABLE_SIZE);
    const uint8_t* symbols = far_bytes(fonts.symbol_font, SYMBOL_FONT_BUFFER_SIZE);
    if (!eng || !table || !symbols) return;
    if (have_fonts_ && std::memcmp(current_.english.data(), eng, ENGLISH_BYTES) == 0 &&
        std::memcmp(current_.table.data(), table, HANGUL_GLYPH_TABLE_SIZE) == 0 &&
        std::memcmp(current_.symbols.data(), symbols, SYMBOL_FONT_BUFFER_SIZE) == 0)
        return;
    if (have_fonts_) {
        constexpr size_t KEPT_FONT_SETS = 8;
        earlier_.push_front(std::move(current_));
        if (earlier_.size() > KEPT_FONT_SETS) earlier_.pop_back();
    }
    have_fonts_ = true;
    current_ = FontSet{};
    current_.english.assign(eng, eng + ENGLISH_BYTES);
    current_.table.assign(table, table + HANGUL_GLYPH_TABLE_SIZE);
    current_.symbols.assign(symbols, symbols + SYMBOL_FONT_BUFFER_SIZE);
    guesses_.clear();
    pair_guesses_.clear();
    guess_distances_.clear();
    pair_guess_distances_.clear();
}

// The glyph tables of a set of fonts, made the first time a cell needs them.
void CellReader::build(FontSet& set) {
    if (set.built) return;
    set.built = true;
    set.singles.reserve(128);
    set.pairs.reserve(two_byte_codes().size());
    // Later entries do not replace earlier ones: printable ASCII wins over look-alikes.
    for (int code = 32; code < 148; ++code) {
        if (code == 127) continue;
        Cell c;
        std::memcpy(c.data(), set.english.data() + code * 16, 16);
        set.singles.emplace(c, name_single(uint8_t(code)));
    }
    for (const auto& [code, text] : two_byte_codes()) {
        Pair glyph;
        if (glyph_of(set.table, set.symbols, code, glyph.data())) add_pair(set.pairs, glyph, text);
    }
}

// Every two-byte code the driver draws that has a name: whole syllables first, so that they
// win over a jamo standing alone that a font draws alike, then the jamo, then the symbols.
const std::vector<std::pair<uint16_t, std::string>>& CellReader::two_byte_codes() {
    static const std::vector<std::pair<uint16_t, std::string>> codes = [] {
        std::vector<std::pair<uint16_t, std::string>> out;
        auto add = [&](uint8_t first, uint8_t second) {
            uint16_t code = uint16_t(first | second << 8);
            std::string text = name_two_byte(code);
            if (!text.empty()) out.emplace_back(code, text);
        };
        for (int pass = 0; pass < 2; ++pass)
            for (int johab = 0x8441; johab <= 0xD3FD; ++johab) {
                JamoIndices j;
                if (!johab_jamo(uint16_t(johab), j)) continue;
                bool syllable = j.initial > 0 && j.vowel > 0;
                if (syllable == (pass == 0)) add(uint8_t(johab >> 8), uint8_t(johab & 0xFF));
            }
        for (int second = 0x80; second <= 0xFF; ++second) add(0xD4, uint8_t(second));
        for (int first = 0xD9; first <= 0xDE; ++first)
            for (int second = 0x31; second <= 0xFE; ++second)
                if (second <= 0x7E || second >= 0x91) add(uint8_t(first), uint8_t(second));
        return out;
    }();
    return codes;
}

// A glyph as the screen holds it (left cell's rows, then the right cell's), unless it is blank.
void CellReader::add_pair(PairMap& map, const Pair& glyph, const std::string& text) {
    Pair split;
    bool empty = true;
    for (int r = 0; r < 16; ++r) {
        split[size_t(r)] = glyph[size_t(2 * r)];
        split[size_t(16 + r)] = glyph[size_t(2 * r + 1)];
        empty &= glyph[size_t(2 * r)] == 0 && glyph[size_t(2 * r + 1)] == 0;
    }
    if (!empty) map.emplace(split, text);
}

void CellReader::add_korean_font(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> table(HANGUL_TABLE_BYTES);
    if (!hangul_table_of_font_file(file.data(), file.size(), table.data())) return;
    for (const auto& [code, text] : two_byte_codes()) {
        Pair glyph;
        if (hangul_glyph_from_table(table.data(), code, glyph.data())) add_pair(directory_.pairs, glyph, text);
    }
}

void CellReader::add_extra_english_font(const std::vector<uint8_t>& font) {
    if (font.size() < 2048) return;
    for (int code = 33; code < 127; ++code) {
        Cell c;
        std::memcpy(c.data(), font.data() + code * 16, 16);
        extra_singles_.emplace_back(c, std::string(1, char(code)));
        directory_.singles.emplace(c, std::string(1, char(code)));
    }
}

void CellReader::add_fonts_of_directory(const std::string& dos_directory) {
    directory_path_ = dos_directory;
    directory_listed_ = false;
    directory_pending_.clear();
}

// Reads the next font of the directory that has a content not seen before; false when none
// is left.
bool CellReader::read_next_directory_font() {
    if (quick_) {
        if (!directory_listed_ || !directory_pending_.empty()) deferred_ = true;
        return false;
    }
    std::string prefix = directory_path_;
    if (prefix == "." || prefix == "./" || prefix == ".\\") prefix.clear();
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/' && prefix.back() != ':') prefix += '\\';
    if (!directory_listed_) {
        directory_listed_ = true;
        int saved_errno = dos_errno;
        for (const char* pattern : {"*.KOR", "*.ENG"}) {
            DosFindData found;
            // Ordinary files only: the search leaves out directories, devices and pipes.
            for (uint16_t ok = dos_find_first((prefix + pattern).c_str(), DOS_ATTR_READ_ONLY | DOS_ATTR_ARCHIVE, &found);
                 ok == 1; ok = dos_find_next(&found)) {
                int32_t n = int32_t(found.size);
                bool english = pattern[2] == 'E';
                if (english ? (n == 2048 || n == 4096) : korean_font_length(n))
                    directory_pending_.emplace_back(prefix + found.name, n);
            }
        }
        dos_errno = saved_errno;
    }
    while (!directory_pending_.empty()) {
        auto [name, length] = directory_pending_.front();
        directory_pending_.pop_front();
        std::vector<uint8_t> bytes;
        if (!read_dos_file(name, length, &bytes)) continue;
        if (!directory_contents_.insert(fnv(bytes.data(), bytes.size(), uint64_t(bytes.size()))).second) continue;
        ++directory_fonts_read_;
        if (korean_font_length(length))
            add_korean_font(bytes);
        else
            add_extra_english_font(bytes);
        guesses_.clear();
        pair_guesses_.clear();
        guess_distances_.clear();
        pair_guess_distances_.clear();
        return true;
    }
    return false;
}

bool CellReader::find_single(const Cell& c, CellText* out) {
    if (have_fonts_) {
        build(current_);
        if (auto it = current_.singles.find(c); it != current_.singles.end()) return out->utf8 = it->second, true;
    }
    for (FontSet& e : earlier_) {
        build(e);
        if (auto it = e.singles.find(c); it != e.singles.end()) return out->utf8 = it->second, true;
    }
    return false;
}

bool CellReader::find_pair(const Pair& p, CellText* out) {
    if (have_fonts_) {
        build(current_);
        if (auto it = current_.pairs.find(p); it != current_.pairs.end()) return out->utf8 = it->second, true;
    }
    for (FontSet& e : earlier_) {
        build(e);
        if (auto it = e.pairs.find(p); it != e.pairs.end()) return out->utf8 = it->second, true;
    }
    return false;
}

bool CellReader::match_single(const Cell& c, CellText* out) {
    if (find_single(c, out)) return true;
    // Drawn in another font of the directory: found, but not in the fonts of this run.
    do {
        if (auto other = directory_.singles.find(c); other != directory_.singles.end()) {
            out->utf8 = other->second;
            out->guessed = true;
            return true;
        }
    } while (read_next_directory_font());
    return false;
}

bool CellReader::match_pair(const Cell& l, const Cell& r, CellText* out) {
    Pair p;
    std::memcpy(p.data(), l.data(), 16);
    std::memcpy(p.data() + 16, r.data(), 16);
    bool found = find_pair(p, out);
    do {
        if (found) break;
        if (auto other = directory_.pairs.find(p); other != directory_.pairs.end()) {
            out->utf8 = other->second;
            out->guessed = true;
            found = true;
        }
    } while (!found && read_next_directory_font());
    if (found) out->wide = true;
    return found;
}

// A cell no loaded glyph explains: the closest glyph of any font we know, when it is close.
bool CellReader::guess_single(const Cell& c, CellText* out, int* distance) {
    auto cached = guesses_.find(c);
    if (cached != guesses_.end()) {
        *out = cached->second;
        *distance = guess_distances_[c];
        return !out->utf8.empty();
    }
    if (quick_) {
        deferred_ = true;
        *out = CellText{};
        out->utf8 = "";
        *distance = 1 << 30;
        return false;
    }
    int lit = lit_pixels(c);
    int best = 1 << 30;
    std::string best_text;
    auto consider = [&](const Cell& g, const std::string& text) {
        int d = 0;
        for (size_t i = 0; i < 16; ++i) d += BIT_COUNT[uint8_t(g[i] ^ c[i])];
        if (d < best) best = d, best_text = text;
    };
    for (const auto& [g, text] : extra_singles_) consider(g, text);
    if (have_fonts_) {
        build(current_);
        for (const auto& [g, text] : current_.singles)
            if (text != " ") consider(g, text);
    }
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
    if (quick_) {
        deferred_ = true;
        *out = CellText{};
        out->utf8 = "";
        *distance = 1 << 30;
        return false;
    }
    int lit = lit_pixels(p);
    int best = 1 << 30;
    const std::string* best_text = nullptr;
    if (have_fonts_) {
        build(current_);
        for (const auto& [g, text] : current_.pairs) {
            int d = 0;
            for (size_t i = 0; i < 32 && d < best; ++i) d += BIT_COUNT[uint8_t(g[i] ^ p[i])];
            if (d < best) best = d, best_text = &text;
        }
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

// The cell (or pair of cells) at x named by the draw record, when its pixels are still those
// drawn, or drawn over by a highlight or a cursor mark.
bool CellReader::named_by_record(const Framebuffer& fb, int x, int row, std::vector<CellText>& out, int* used) {
    if (!record_ || record_->columns() != fb.columns() || record_->rows() != fb.rows()) return false;
    auto pixels = [&](int col) { return cell_at(fb, col, row); };
    const DrawRecord::Cell& rc = record_->at(x, row);
    bool inverse = false, underline = false;
    if (rc.kind == DrawRecord::Kind::single) {
        if (!same_glyph(pixels(x), rc.pixels, &inverse, &underline)) return false;
        CellText t;
        t.utf8 = name_single(uint8_t(rc.code));
        t.reverse = inverse != rc.inverse;
        t.underline = underline;
        out[size_t(x)] = t;
        *used = 1;
        return true;
    }
    if (rc.kind == DrawRecord::Kind::none) return false;
    // Half of a two-byte character whose other half was drawn over (by a window's side): no
    // character of one cell shows it, so it reads as a blank.
    auto lone_half = [&] {
        if (!same_glyph(pixels(x), rc.pixels, &inverse, &underline)) return false;
        CellText t;
        t.reverse = inverse != rc.inverse;
        t.underline = underline;
        out[size_t(x)] = t;
        *used = 1;
        return true;
    };
    if (rc.kind == DrawRecord::Kind::right) return lone_half();
    const DrawRecord::Cell* right = x + 1 < fb.columns() ? &record_->at(x + 1, row) : nullptr;
    if (!right || right->kind != DrawRecord::Kind::right || right->code != rc.code || right->inverse != rc.inverse)
        return lone_half();
    bool right_inverse = false, right_underline = false;
    if (!same_glyph(pixels(x), rc.pixels, &inverse, &underline)) return false;
    if (!same_glyph(pixels(x + 1), right->pixels, &right_inverse, &right_underline) || inverse != right_inverse)
        return lone_half();
    std::string name = name_two_byte(rc.code);
    // A code drawn as nothing reads as the blanks it shows, unless it is the full-width space.
    bool drawn_blank = blank(rc.pixels) && blank(right->pixels);
    if (name.empty() || (drawn_blank && name != "\xE3\x80\x80")) return false;
    CellText w;
    w.utf8 = name;
    w.wide = true;
    w.reverse = inverse != rc.inverse;
    w.underline = underline || right_underline;
    w.pad = wide_pad(name, right->pixels, rc.inverse);
    put_wide(out, x, w);
    *used = 2;
    return true;
}

// Whether the cell at x is a known character by itself, or the left half of one.
bool CellReader::reads_alone(const Framebuffer& fb, int row, int x) {
    std::vector<CellText> scratch(size_t(fb.columns()));
    int used = 0;
    if (named_by_record(fb, x, row, scratch, &used)) return true;
    Cell c = cell_at(fb, x, row);
    CellText t;
    if (blank(underline_flipped(c)) || is_shadow(c)) return true;
    // What the fonts of this run explain, before the directory's are looked at.
    for (const Cell& v : {c, inverted(c), underline_flipped(c), underline_flipped(inverted(c))})
        if (find_single(v, &t)) return true;
    if (x + 1 < fb.columns()) {
        Cell r = cell_at(fb, x + 1, row);
        if (match_pair(c, r, &t) || match_pair(inverted(c), inverted(r), &t)) return true;
    }
    return match_single(c, &t) || match_single(inverted(c), &t) || match_single(underline_flipped(c), &t) ||
           match_single(underline_flipped(inverted(c)), &t);
}

std::vector<CellText> CellReader::read_row(const Framebuffer& fb, int row) {
    if (!quick_) deferred_ = false;
    std::vector<CellText> out(static_cast<size_t>(fb.columns()));
    for (int x = 0; x < fb.columns();) x += read_cell(fb, row, x, out);
    return out;
}

// The character at x, from the surest source to the least sure: the draw record, the marks
// that are no glyph (shadow, an empty cell), the glyphs of the fonts as drawn, and at last the
// nearest glyph. Returns the cells it takes (2 for a wide character).
int CellReader::read_cell(const Framebuffer& fb, int row, int x, std::vector<CellText>& out) {
    int used = 0;
    if (named_by_record(fb, x, row, out, &used)) return used;
    Cell c = cell_at(fb, x, row);
    CellText& t = out[size_t(x)];
    if (is_shadow(c)) {
        t.shadow = true;
        return 1;
    }
    if (blank(underline_flipped(c))) {  // an empty cell with the English cursor mark
        t.underline = true;
        t.reverse = c[0] == 0xFF;
        return 1;
    }
    if (blank(c)) {
        if (read_blank_left_half(fb, row, x, out)) return 2;
        t.reverse = c[0] == 0xFF;
        return 1;
    }
    if (read_pair(fb, row, x, out)) return 2;
    if (read_single(c, &t)) return 1;
    return read_nearest(fb, row, x, out);
}

// A symbol whose left half is blank (「 〈 ...) is a pair even so, when what follows the blank
// does not read by itself.
bool CellReader::read_blank_left_half(const Framebuffer& fb, int row, int x, std::vector<CellText>& out) {
    if (x + 1 >= fb.columns()) return false;
    Cell c = cell_at(fb, x, row), r = cell_at(fb, x + 1, row);
    if (blank(r) || is_shadow(r) || reads_alone(fb, row, x + 1)) return false;
    CellText w;
    bool light = c[0] == 0xFF;
    if (!match_pair(light ? inverted(c) : c, light ? inverted(r) : r, &w)) return false;
    w.reverse = light;
    w.pad = wide_pad(w.utf8, r, w.reverse);
    put_wide(out, x, w);
    return true;
}

// A two-byte character of the fonts at x and x + 1, drawn plain or inverted.
bool CellReader::read_pair(const Framebuffer& fb, int row, int x, std::vector<CellText>& out) {
    if (x + 1 >= fb.columns()) return false;
    Cell c = cell_at(fb, x, row), r = cell_at(fb, x + 1, row);
    CellText w;
    bool found = match_pair(c, r, &w);
    if (!found && match_pair(inverted(c), inverted(r), &w)) found = true, w.reverse = true;
    if (!found) return false;
    w.pad = wide_pad(w.utf8, r, w.reverse);
    put_wide(out, x, w);
    return true;
}

// A single-byte character of the fonts, drawn plain or inverted, with or without the English
// cursor mark.
bool CellReader::read_single(const Cell& c, CellText* t) {
    if (match_single(c, t)) return true;
    if (match_single(inverted(c), t)) {
        t->reverse = true;
        return true;
    }
    if (match_single(underline_flipped(c), t)) {
        t->underline = true;
        return true;
    }
    if (match_single(underline_flipped(inverted(c)), t)) {
        t->reverse = t->underline = true;
        return true;
    }
    return false;
}

// What no font explains exactly: the nearest single glyph, or the nearest pair when it is
// nearer than this cell's and the next one's nearest glyphs together. Returns the cells taken.
int CellReader::read_nearest(const Framebuffer& fb, int row, int x, std::vector<CellText>& out) {
    Cell c = cell_at(fb, x, row);
    // More lit pixels than dark ones: a light cell with dark writing.
    bool light = lit_pixels(c) > 64;
    Cell plain = light ? inverted(c) : c;
    CellText t;
    int single_distance = 0;
    bool single = guess_single(plain, &t, &single_distance);
    if (x + 1 < fb.columns()) {
        Cell r = cell_at(fb, x + 1, row);
        Cell plain_r = light ? inverted(r) : r;
        CellText w, next;
        int pair_distance = 0, next_distance = 0;
        bool pair = guess_pair(plain, plain_r, &w, &pair_distance);
        guess_single(plain_r, &next, &next_distance);
        if (pair && (!single || pair_distance < single_distance + next_distance)) {
            w.reverse = light;
            w.pad = wide_pad(w.utf8, r, w.reverse);
            put_wide(out, x, w);
            return 2;
        }
    }
    if (!single) t.utf8 = "\xC2\xB7";  // middle dot: nothing is close
    t.reverse = light;
    t.guessed = true;
    out[size_t(x)] = t;
    return 1;
}
