// A syllable's whole glyph squeezed into the room an initial-plus-vowel part has over a final:
// each row of the part is the OR of a run of consecutive rows of the whole glyph, the runs
// learned from the pairs a source draws both without and with a final. ORing whole rows keeps
// every stroke of the glyph, the strokes that tell one initial or vowel from another.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "sources.h"

// Row r of the squeezed glyph is the OR of rows from[r] to to[r] - 1 of the whole glyph (none
// where the two are equal); the runs follow one another down the glyph and use every row.
struct Squeeze {
    std::array<int, 16> from{}, to{};
};

// The squeeze that leaves the fewest differing pixels between each whole glyph squeezed and
// its part (pairs of whole glyph, part).
Squeeze learn_squeeze(const std::vector<std::pair<const Glyph16*, const Glyph16*>>& examples);

Glyph16 squeezed(const Glyph16& whole, const Squeeze& squeeze);
