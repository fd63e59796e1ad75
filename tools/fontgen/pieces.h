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
    int piece[3];       // -1 where fewer pieces take part
    int syllable = -1;  // the syllable the target is, where it is one
};

// Solves for piece_count pieces; start holds starting pieces (empty: the common part). Pieces
// numbered below keep_below stay as they start.
std::vector<Glyph16> solve_pieces(int piece_count, const std::vector<PieceUse>& uses,
                                  std::vector<Glyph16> start = {}, int max_rounds = 30, int keep_below = 0);

// The same descent by a reader's measure of wrong pixels: a pixel lit where its target has no
// ink counts 1 next to the target's ink (a stroke moved), 2 two pixels off and 3 farther (a
// stray stroke); a pixel of the target left out counts 1. (Weighing a left-out pixel by its
// distance from the drawing as well grew every piece into clumps.)
std::vector<Glyph16> solve_pieces_for_reading(int piece_count, const std::vector<PieceUse>& uses,
                                              std::vector<Glyph16> start, int max_rounds = 30, int keep_below = 0);

// The pixels within one pixel (the eight neighbours) of a lit one, the lit ones included.
Glyph16 grown_by_one(const Glyph16& g);

// Bits set in a 64-bit word, without relying on a population-count instruction (the build
// targets plain x86-64, where std::popcount becomes a library call).
inline int count_bits(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return int((x * 0x0101010101010101u) >> 56);
}

int differing_pixels(const Glyph16& a, const Glyph16& b);
int lit_pixels(const Glyph16& g);
// The OR of a use's pieces.
Glyph16 drawn_use(const std::vector<Glyph16>& pieces, const PieceUse& use);
