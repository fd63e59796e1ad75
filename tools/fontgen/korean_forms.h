// The four Korean font files, built from a source that draws every modern syllable.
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

// The file bytes of the given form (12,800, 11,520, 15,584 or 29,184 bytes).
std::vector<uint8_t> build_korean_font(const KoreanSource& source, KoreanForm form);
