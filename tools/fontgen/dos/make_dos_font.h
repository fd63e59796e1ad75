// A DOS font file made from a font's glyphs in 16-pixel cells. The raw pieces of an exported
// DOS font (dos_forms.h) are taken as they are when the source has those of the form asked
// for and every glyph of the source that the pieces draw is drawn by them exactly (so an
// exported font comes back byte for byte, and a font whose glyphs were edited is built anew
// from its glyphs). Otherwise a Korean font is taken apart into the form's pieces, legibly
// first, as the shipped fonts are; the English, line and symbol fonts take each code's
// character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos_forms.h"
#include "io/raster_font.h"
#include "legibility.h"

struct DosFontReport {
    bool raw_taken = false;
    bool raw_present = false;  // the source has this form's raw pieces
    int raw_differing = 0;     // glyphs of the source its raw pieces do not draw as it has them
    // Korean: what the source has, and how legibly the font redraws it.
    int syllables = 0, blank_syllables = 0;
    std::vector<std::string> absent_jamo;  // jamo no syllable of the source has
    std::optional<Legibility> legibility;
    // The characters the form holds that the source lacks (English, line and symbol fonts).
    int missing = 0;
    std::vector<uint32_t> missing_examples;
    int cut = 0;  // glyphs too wide for 8 columns, cut (English and line fonts)
};

// Throws FontError (naming path) for a source without Hangul when a Korean font is asked for,
// or without any of the characters the form holds.
std::vector<uint8_t> make_dos_font(const DosForm& form, const CellFont& cells, const std::string& path,
                                   DosFontReport& report);

// The code points a font of this kind is made from, its raw pieces' among them (outline fonts
// are rasterised for these only).
std::vector<uint32_t> wanted_code_points(DosKind kind);
