// The four Korean font files, built from a source that draws every modern syllable: the
// source's syllables taken apart into the pieces of each form, legibly first (no syllable may
// read as another), then with the fewest wrong pixels. A source that fits the forms loosely
// (Baekmuk, an outline font) takes no such repairs: its plain pieces read best (in the
// composed-glyph form fitted again by a reader's measure; VEK_FONTGEN_LOOSE weighs other ways).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sources.h"

constexpr int SYLLABLES = 11172;

struct KoreanSource {
    std::array<Glyph16, SYLLABLES> syllable{};  // U+AC00 + n
    std::array<Glyph16, 20> initial_alone{};    // compatibility jamo, index 1-19
    std::array<Glyph16, 22> vowel_alone{};      // index 1-21
    // Which syllables the source draws; the others are composed from the pieces and not
    // measured.
    std::array<bool, SYLLABLES> present{};
    int present_count() const;
};

// Unicode syllable number of initial i (1-19), vowel v (1-21), final f (0-27).
inline int syllable_number(int i, int v, int f) { return ((i - 1) * 21 + (v - 1)) * 28 + f; }

enum class KoreanForm { jamo_10_sets, jamo_8_sets, jamo_8_sets_long, glyph_table };

// The final set (0-3) the driver takes for each vowel index 0-21 (0: no vowel) and final 1-27,
// at vowel * 28 + final.
using FinalSets = std::array<uint8_t, 22 * 28>;
inline int final_set_of(const FinalSets& sets, int vowel, int final) { return sets[size_t(vowel * 28 + final)]; }
FinalSets driver_final_sets();

// The file bytes of the given form (12,800, 11,520, 15,584 or 29,184 bytes), for the driver's
// final sets or, to weigh another choice, for the given ones.
std::vector<uint8_t> build_korean_font(const KoreanSource& source, KoreanForm form);
// legible false: the plain descent only, fewest wrong pixels (quicker, for weighing choices).
std::vector<uint8_t> build_korean_font(const KoreanSource& source, KoreanForm form, const FinalSets& final_sets,
                                       bool legible = true);
