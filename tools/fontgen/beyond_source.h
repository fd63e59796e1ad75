// How whole the syllables a source lacks come out when the composed-glyph form composes them
// (Baekmuk draws only the 2,350 of KS X 1001): each drawing against a reference drawing of
// the same syllable that we did not make (Unifont's), by the strokes it adds and loses with a
// stroke moved by a pixel forgiven, and the clumps where the initial-plus-vowel part and the
// final light the same pixels.
#pragma once

#include <array>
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
    // Syllables in which a jamo of the reference's drawing has no ink of this drawing near
    // (jamo_lost), of the source's own syllables and of the composed ones.
    int own_jamo_lost[3] = {}, jamo_lost[3] = {};  // initial, vowel, final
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

// The reference's drawing of syllable n split into its initial, vowel and final (none
// without a final), for a reference that draws each syllable as its initial-plus-vowel part
// ORed with a final, as Unifont does: the part is what every syllable of the pair with a final
// lights, the vowel and final what the syllables of every initial with them light.
std::array<Glyph16, 3> reference_jamo(const KoreanSource& reference, int n);
// A jamo is lost when fewer than half of its pixels have ink of the drawing within a pixel
// (two designs place a stroke a pixel or so apart); one of fewer than three pixels is not
// judged.
bool jamo_lost(const Glyph16& jamo, const Glyph16& drawn);

// file: a font of the composed-glyph form (29,184 bytes); drawn: its syllables as the driver
// draws them; reference: a drawing of every syllable. Only sources that lack syllables give
// figures (syllables 0 otherwise).
BeyondSource measure_beyond_source(const std::vector<uint8_t>& file, const std::vector<Glyph16>& drawn,
                                   const KoreanSource& source, const KoreanSource& reference, size_t worst = 20);

// "뷁 (+3 -2, 4 clumped)" for each of the worst, separated by spaces.
std::string beyond_source_worst_text(const BeyondSource& b);
