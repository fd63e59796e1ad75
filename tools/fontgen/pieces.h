// Taking composed glyphs apart into pieces whose OR redraws them.
//
// Every target glyph is the OR of up to three pieces, and a piece serves many targets. The
// pieces start as what all their targets have in common; then each pixel of each piece in
// turn is set the way that leaves the fewest wrong pixels over the targets it serves, the
// other pieces held fixed, until nothing changes. Each step can only lower the error.
#pragma once

#include <vector>

#include "sources.h"

struct PieceUse {
    const Glyph16* target;
    int piece[3];  // -1 where fewer pieces take part
};

// Solves for piece_count pieces; start holds starting pieces (empty: the common part).
std::vector<Glyph16> solve_pieces(int piece_count, const std::vector<PieceUse>& uses,
                                  std::vector<Glyph16> start = {}, int max_rounds = 30);

int differing_pixels(const Glyph16& a, const Glyph16& b);
