// The DOS font files fontgen reads and writes, known by their lengths: the four Korean forms,
// the two English ones, the line glyphs and the symbol font. An exported font also carries
// each file's glyphs as they lie in the file ("raw pieces"), under private-use code points of
// plane 15 that say the form and the place: U+F1000 + n is glyph n of a 10-set file, U+F2000
// + n of an 8-set one (the 15,584-byte form's unread tail follows its 360 glyphs), U+F3000 +
// n of a composed-glyph one, U+F4000 + c code c of an English font, U+F5000 + n line glyph n,
// U+F6000 + n symbol glyph n.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class DosKind { korean, english, lines, symbols };

struct DosForm {
    DosKind kind;
    const char* name;         // as --form takes it
    uint32_t bytes;           // the file's length
    uint32_t glyph_bytes;     // 32: 16 x 16, 16: 8 x 16
    uint32_t raw_base;        // the code point of its glyph 0 among the raw pieces
    uint32_t raw_needed;      // glyphs the form's own raw pieces must have (the rest may be blank)
    const char* description;  // "10 initial sets"
    uint32_t glyphs() const { return bytes / glyph_bytes; }
};

extern const std::vector<DosForm> DOS_FORMS;

// The form a file of this length is in, or nullptr.
const DosForm* dos_form_of_length(uint64_t bytes);
// The form of a kind named by --form (its name or its length, "12800"); nullptr for none.
const DosForm* dos_form_named(DosKind kind, const std::string& name);
// The kind an output file's name asks for: *.KOR, *.ENG, *.LIN, *.GRF (any case); false else.
bool dos_kind_of_name(const std::string& path, DosKind& kind);
const char* dos_kind_name(DosKind kind);  // "Korean font" ...
std::string a_dos_kind(DosKind kind);     // "a Korean font", "an English font" ...
// "10set, 8set, 8set-long, composed" for a kind.
std::string dos_form_names(DosKind kind);
// The form fontgen writes when none is asked for.
const DosForm& default_dos_form(DosKind kind);

// What a raw piece is: "initial-set3-7", "final-set2-27", "block2-i5-v3", "code-65", ...
std::string raw_piece_name(const DosForm& form, uint32_t glyph);

// A text of every form with its length, for messages.
std::string dos_lengths_text();
