// Reads the screen back as text: which character each cell shows, in which look. The driver
// keeps only pixels (saved and restored regions are pixels too), so the reader recognises the
// glyphs of the loaded fonts, plain or inverted, with or without a cursor mark, the shadow
// pattern, and, for pictures drawn in other fonts, the best match among the fonts it was given.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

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
    // (a line piece where the glyph's stroke runs on to the cell's right edge, else a space).
    std::string pad;
    friend bool operator==(const CellText&, const CellText&) = default;
};

class CellReader {
public:
    // Rebuilds the glyph tables when the fonts in the buffers have changed.
    void update_fonts(const FontBuffers& fonts);
    // Adds the glyphs of another English font (2,048 bytes for codes 0-127) to guess from.
    void add_extra_english_font(const std::vector<uint8_t>& font);
    // Adds the glyphs of a Korean font file (any of its four lengths) to read pictures with.
    void add_korean_font(const std::vector<uint8_t>& file);
    // Adds every English (*.ENG) and Korean (*.KOR) font of a host directory.
    void add_fonts_of_directory(const std::string& directory);
    // The text of one screen row.
    std::vector<CellText> read_row(const Framebuffer& fb, int row);

private:
    using Cell = std::array<uint8_t, 16>;
    using Pair = std::array<uint8_t, 32>;
    struct CellHash {
        size_t operator()(const Cell& c) const;
    };
    struct PairHash {
        size_t operator()(const Pair& p) const;
    };
    bool match_single(const Cell& c, CellText* out) const;
    bool match_pair(const Cell& l, const Cell& r, CellText* out) const;
    const std::vector<std::pair<uint16_t, std::string>>& two_byte_codes();
    static void add_pair(std::unordered_map<Pair, std::string, PairHash>& map, const Pair& glyph,
                         const std::string& text);
    bool guess_single(const Cell& c, CellText* out, int* distance);
    bool guess_pair(const Cell& l, const Cell& r, CellText* out, int* distance);

    uint64_t font_checksum_ = 0;
    bool have_fonts_ = false;
    std::unordered_map<Cell, std::string, CellHash> singles_;
    std::unordered_map<Pair, std::string, PairHash> pairs_;
    // The glyphs of fonts loaded earlier in the run: text drawn before a font was replaced
    // still shows them (newest first, a few kept).
    struct EarlierFonts {
        std::unordered_map<Cell, std::string, CellHash> singles;
        std::unordered_map<Pair, std::string, PairHash> pairs;
    };
    std::vector<EarlierFonts> earlier_;
    // The glyphs of the other fonts of the directory, for pictures drawn in them.
    EarlierFonts directory_;
    std::vector<std::pair<uint16_t, std::string>> codes_;
    std::vector<std::pair<Cell, std::string>> extra_singles_;
    std::unordered_map<Cell, CellText, CellHash> guesses_;
    std::unordered_map<Pair, CellText, PairHash> pair_guesses_;
    std::unordered_map<Cell, int, CellHash> guess_distances_;
    std::unordered_map<Pair, int, PairHash> pair_guess_distances_;
};

// UTF-8 of a single-byte code as the terminal shows it (line glyphs as box drawing).
std::string single_byte_utf8(uint8_t code);
