// Choosing the driver's final sets by measuring (fontgen --choose-final-sets). The driver takes
// a syllable's final from one of four sets by its vowel, and some finals, ㄴ above all, by a
// grouping of their own. Starting from the driver's table,
// every move of one vowel to another set (in the grouping of all finals or in that of ㄴ) is
// weighed by building all the given fonts for it, legibility first: fewest misread syllables
// (not counting those the source itself draws alike), then most identical, in the fonts whose
// source draws every syllable; among ties, fewest misread in the others (the Baekmuk fonts,
// whose counts move a little with any change of their loosely fitting pieces). The best move
// is made until none helps. The driver's table is written down from the
// result by hand.
#pragma once

#include <cstdio>
#include <vector>

#include "korean_forms.h"

struct SearchFont {
    const char* name;
    const KoreanSource* source;
    KoreanForm form;
};

// The grouping of the finals that group their vowels the common way (by vowel 0-21) and the
// grouping of ㄴ; the other finals keep their rows of base.
struct FinalGroupings {
    std::array<uint8_t, 22> all{}, nieun{};
    FinalSets base{};
    FinalSets table() const;
    static FinalGroupings of(const FinalSets& sets);
};

FinalGroupings search_final_sets(const std::vector<SearchFont>& fonts, FinalGroupings start, std::FILE* log);
