// Reads the screen back as text: which character each cell shows, in which look. Cells the
// driver's draw record explains are named by the code drawn there. The rest (pictures read
// from the library, saved and restored as pixels) are recognised from their pixels: the
// glyphs of the loaded fonts, plain or inverted, with or without a cursor mark, the shadow
// pattern, the fonts loaded earlier in the run, the fonts of the directory (read only when a
// picture needs them), and at last the closest glyph.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "driver/draw_record.h"
#include "driver/framebuffer.h"
#include "driver/glyphs.h"

struct CellText {
    std::string utf8 = " ";  // the character; "" for the right half of a wide one
    bool wide = false;       // takes this cell and the next
    bool reverse = false;    // drawn inverted (attribute 1, highlight, block cursor)
    bool underline = false;  // the English-mode cursor mark
    bool shadow = false;     // a window's shadow
    bool guessed = false;    // recognised only approximately, from another font
    // For a wide character that terminals show one column wide: what fills the second column
    // (a line piece where a box-drawing stroke runs on to the cell's right edge, else a space).
    std::string pad;
    friend bool operator==(const CellText&, const CellText&) = default;
};

class CellReader {
public:
    // The draw record that names cells (nullptr: pixels only). It must outlive the reader's use.
    void set_record(const DrawRecord* record) { record_ = record; }
    // Takes note of the fonts in the buffers; their glyph tables are built when first needed.
    void update_fonts(const FontBuffers& fonts);
    // Adds the glyphs of another English font (2,048 bytes for codes 0-127) to guess from.
    void add_extra_english_font(const std::vector<uint8_t>& font);
    // Adds the glyphs of a Korean font file (any of its four lengths) to read pictures with.
    void add_korean_font(const std::vector<uint8_t>& file);
    // The English (*.ENG) and Korean (*.KOR) fonts of a DOS directory ("C:\", or "." for the
    // current one) help to read pictures. They are found and read through the DOS file layer
    // (regular files of a valid length only), one at a time and only when a picture needs
    // them, and each distinct content once.
    void add_fonts_of_directory(const std::string& dos_directory);
    // The text of one screen row.
    std::vector<CellText> read_row(const Framebuffer& fb, int row);

    // Quick reading: no directory font is read and no nearest glyph is searched for; a cell
    // that needs either shows as unknown for now and deferred() says so, until a reading
    // that is not quick has done the work (whose results are kept for later quick ones).
    void set_quick(bool quick) { quick_ = quick; }
    bool deferred() const { return deferred_; }

    // How many directory fonts have been read so far (for tests and the benchmark).
    int directory_fonts_read() const { return directory_fonts_read_; }

    // The character of a single-byte code as the driver draws it (line glyphs as box
    // drawing, the PC's pictures for codes 1-31 and 127), " " where it draws nothing.
    static std::string name_single(uint8_t code);
    // The character of a two-byte code (first byte in the low 8 bits): Hangul, symbols of
    // KS X 1001, the box drawing of the symbol font's first page; "" where none is known.
    static std::string name_two_byte(uint16_t code);

private:
    using Cell = std::array<uint8_t, 16>;
    using Pair = std::array<uint8_t, 32>;
    struct CellHash {
        size_t operator()(const Cell& c) const;
    };
    struct PairHash {
        size_t operator()(const Pair& p) const;
    };
    using SingleMap = std::unordered_map<Cell, std::string, CellHash>;
    using PairMap = std::unordered_map<Pair, std::string, PairHash>;
    // The fonts that were in the buffers at one time, with glyph tables built on demand.
    struct FontSet {
        std::vector<uint8_t> english, table, symbols;
        bool built = false;
        SingleMap singles;
        PairMap pairs;
    };
    struct Glyphs {
        SingleMap singles;
        PairMap pairs;
    };

    bool reads_alone(const Framebuffer& fb, int row, int x);
    bool named_by_record(const Framebuffer& fb, int x, int row, std::vector<CellText>& out, int* used);
    void build(FontSet& set);
    bool match_single(const Cell& c, CellText* out);
    bool match_pair(const Cell& l, const Cell& r, CellText* out);
    bool find_single(const Cell& c, CellText* out);
    bool find_pair(const Pair& p, CellText* out);
    bool read_next_directory_font();
    static const std::vector<std::pair<uint16_t, std::string>>& two_byte_codes();
    static void add_pair(PairMap& map, const Pair& glyph, const std::string& text);
    bool guess_single(const Cell& c, CellText* out, int* distance);
    bool guess_pair(const Cell& l, const Cell& r, CellText* out, int* distance);

    const DrawRecord* record_ = nullptr;
    bool quick_ = false, deferred_ = false;
    bool have_fonts_ = false;
    FontSet current_;
    // The fonts loaded earlier in the run: text drawn before a font was replaced still reads
    // (newest first, a few kept).
    std::deque<FontSet> earlier_;
    // The glyphs of the other fonts of the directory, for pictures drawn in them.
    Glyphs directory_;
    std::string directory_path_;
    bool directory_listed_ = true;
    std::deque<std::pair<std::string, int32_t>> directory_pending_;  // DOS name, length
    std::unordered_set<uint64_t> directory_contents_;
    int directory_fonts_read_ = 0;
    std::vector<std::pair<Cell, std::string>> extra_singles_;
    std::unordered_map<Cell, CellText, CellHash> guesses_;
    std::unordered_map<Pair, CellText, PairHash> pair_guesses_;
    std::unordered_map<Cell, int, CellHash> guess_distances_;
    std::unordered_map<Pair, int, PairHash> pair_guess_distances_;
};

// UTF-8 of a single-byte code as the terminal shows it (line glyphs as box drawing).
std::string single_byte_utf8(uint8_t code);
