// How whole the syllables a source lacks come out when the composed-glyph form composes them
// (Baekmuk draws only the 2,350 of KS X 1001): each drawing against a reference drawing of
// the same syllable that we did not make (Unifont's), by the strokes it adds and loses with a
// stroke moved by a pixel forgiven, and the clumps where the initial-plus-vowel part and the
// final light the same pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korean_forms.h"

struct BeyondSourceSyllable {
    int syllable = 0;
    int added = 0, lost = 0, clumped = 0;
    int score() const { return added + lost + (clumped ? 1 : 0); }
};

struct BeyondSource {
    int syllables = 0;                 // the syllables the source lacks
    long added = 0, lost = 0;          // strokes, over them all
    long clumped_pixels = 0;           // pixels
    int clumped_syllables = 0;
    // The source's own syllables against the same reference: what two drawings of one
    // syllable differ by in any case.
    int own = 0;
    long own_added = 0, own_lost = 0;
    std::vector<BeyondSourceSyllable> worst;  // worst first
    double per_syllable(long n) const { return syllables ? double(n) / syllables : 0; }
    double own_per_syllable(long n) const { return own ? double(n) / own : 0; }
};

// Pixels lit by both the initial-plus-vowel part and the final that no syllable the source
// has of that part, nor any of that vowel with that final, lights: where a part's stroke and a
// final run into each other though the source never draws them so.
int clumped_pixels(const Glyph16& pair, const Glyph16& final, const std::vector<const Glyph16*>& vouching);

// file: a font of the composed-glyph form (29,184 bytes); drawn: its syllables as the driver
// draws them; reference: a drawing of every syllable. Only sources that lack syllables give
// figures (syllables 0 otherwise).
BeyondSource measure_beyond_source(const std::vector<uint8_t>& file, const std::vector<Glyph16>& drawn,
                                   const KoreanSource& source, const KoreanSource& reference, size_t worst = 20);

// "뷁 (+3 -2, 4 clumped)" for each of the worst, separated by spaces.
std::string beyond_source_worst_text(const BeyondSource& b);
