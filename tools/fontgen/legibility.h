// Whether each syllable the driver draws from a Korean font still reads as itself: the
// syllables are drawn from a glyph table exactly as the driver draws them, and each drawing is
// compared with the glyphs of the font's source over its 16 x 16 pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korean_forms.h"

// The 11,172 syllables (U+AC00 order) as the driver draws them from a 31,616-byte glyph table,
// taking finals from the sets final_sets gives each vowel and final (22 x 28 entries at
// vowel * 28 + final; the driver's own table unless given).
std::vector<Glyph16> drawn_syllables(const uint8_t* table);
std::vector<Glyph16> drawn_syllables(const uint8_t* table, const uint8_t* final_sets);

// A drawing that reads as another syllable: the source glyph of read_as lies as near to it
// as the syllable's own, or nearer.
struct Misreading {
    int syllable = 0, read_as = 0;          // syllable numbers (U+AC00 + n)
    int own_distance = 0, other_distance = 0;  // differing pixels
};

struct Legibility {
    int measured = 0, without_final = 0;  // the syllables the source has
    int identical = 0, identical_without_final = 0;
    long wrong_pixels = 0;                // over all measured syllables
    int worst = 0;
    std::vector<Misreading> misread;      // in syllable order
    // Of the misread, those whose source glyph is the very glyph of another syllable: no
    // drawing can tell them apart.
    int drawn_alike_in_source = 0;
    // Strokes the drawing adds where its source draws nothing near (stray_pixels): a stroke
    // drawn a second time beside the first, a dot, a clump; and strokes of the source it
    // leaves out with nothing drawn near instead (a gap, a stroke broken into dots). Each
    // counted as 8-connected runs of such pixels over all measured syllables; a stroke merely
    // moved by a pixel is neither.
    long stray_strokes = 0, lost_strokes = 0;
    // The same question by a measure nearer to a reader's (reading_distance below): a drawing
    // is misread by it when another source glyph lies as near to it as its own, or nearer.
    int misread_by_reading = 0;
    long reading_distance_sum = 0;
    double per_syllable(long n) const { return measured ? double(n) / measured : 0; }
    double mean() const { return measured ? double(wrong_pixels) / measured : 0; }
};

// Pixels lit in drawn but not in source with no pixel of source unlit in drawn among their
// eight neighbours (so not the new place of a moved stroke), and the 8-connected runs of them.
Glyph16 stray_pixels(const Glyph16& drawn, const Glyph16& source);
int stray_strokes(const Glyph16& drawn, const Glyph16& source);

// How far apart two glyphs look to a reader: each pixel lit in one and not the other counts
// by how far it lies from the nearest lit pixel of the other, 1 next to it (a stroke moved by
// a pixel), 2 two pixels off, 3 farther (a stroke added or left out). Never less than the
// differing pixels, so every glyph as near as d by it lies within d differing pixels.
int reading_distance(const Glyph16& a, const Glyph16& b);

// Every syllable the source has is measured, and every one is a candidate for what a drawing
// might read as.
// with_reading also counts the misread by the reading distance (slower: for the figures
// printed, not inside the search).
Legibility measure_legibility(const std::vector<Glyph16>& drawn, const KoreanSource& source, bool with_reading = false);

// Legibility first, then fewest wrong pixels: true when a is the better of the two.
bool more_legible(const Legibility& a, const Legibility& b);

// "운>은" for each misreading, separated by spaces.
std::string misreadings_text(const std::vector<Misreading>& misread);
// UTF-8 of syllable n (U+AC00 + n).
std::string syllable_utf8(int n);
