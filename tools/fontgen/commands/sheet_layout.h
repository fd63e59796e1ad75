// What the sheet and compare commands draw: the characters chosen on the command line, in
// parts (pages) of labelled lines, and the drawing of one font, or two side by side with
// their differences marked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "commands/font_file.h"

struct SheetLine {
    std::string label;
    std::vector<uint32_t> codes;
};

struct SheetPart {
    std::string title;
    std::vector<SheetLine> lines;
};

// The options that choose the characters: --ks, --text TEXT, --page N (of the syllables).
extern const std::set<std::string> SHEET_VALUE_OPTIONS, SHEET_FLAG_OPTIONS;

// All syllables in Unicode order in pages of 1,024 (or only page N), the 2,350 of KS X 1001,
// or a text; for a DOS font of English, line or symbol glyphs, without a choice, its own
// characters.
std::vector<SheetPart> sheet_parts(const CommandLine& line, const std::optional<DosFile>& dos);

// Every code the parts show, once, in order (what an outline font is rasterised for).
std::vector<uint32_t> codes_of(const std::vector<SheetPart>& parts);

struct CompareFigures {
    int shown = 0, differing = 0, only_first = 0, only_second = 0, missing_both = 0;
    long differing_pixels = 0;  // over the characters both fonts have
    int worst = 0;
    uint32_t worst_code = 0;
};

// A contact sheet of one font, written to path (scale: pixels a font pixel).
void write_sheet(const ViewFont& font, const std::vector<SheetPart>& parts, int scale, const std::string& path,
                 bool replace);

// A text as a page of plain lines, no labels or titles, for a reader (a person or an OCR
// program): characters side by side as the DOS screen sets them (a syllable 16 pixels wide, a
// space or a narrow character 8), at most per_line characters a line (and a new line at each
// line break of the text), lines 8 pixels apart; a character the font lacks is left blank.
void write_plain_text(const ViewFont& font, const std::string& text, int per_line, int scale, const std::string& path,
                      bool replace);

// Two fonts side by side, the first font's glyph on the left, the second's on the right;
// behind a pair that differs the ground is marked, and in the second font's glyph the pixels
// only it has and those only the first has are drawn in their own colours. differences_only
// leaves out the characters both draw alike.
CompareFigures write_comparison(const ViewFont& first, const ViewFont& second, std::vector<SheetPart> parts,
                                bool differences_only, int scale, const std::string& path, bool replace);
