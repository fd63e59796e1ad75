// Pieces that redraw their syllables legibly. The plain descent (pieces.h) counts every wrong
// pixel alike; this one works on the pieces it found, legibility first: a syllable is misread
// when the source glyph of another syllable lies as near to its drawing as its own, or nearer
// (every syllable the source has is a candidate), and its badness is how many pixels it is
// short of reading right.
//   1. Repairs, cheapest first: every pixel that a misread drawing shares with its rival but
//      not with its own source glyph can be set in one of its pieces (or cleared in all that
//      have it); the change that removes the most badness for the fewest wrong pixels
//      elsewhere goes first, a syllable no longer identical to its source counting as
//      broken_cost wrong pixels more.
//   2. Polish: single pixels flipped where that leaves fewer wrong pixels and no syllable
//      nearer to being misread.
#pragma once

#include <vector>

#include "korean_forms.h"
#include "pieces.h"

// Every use names its syllable; the drawing of a use is the OR of its pieces. No repair
// costs more than max_price wrong pixels for each pixel of badness it removes. The repairs are
// greedy, so where they end depends on broken_cost; callers may try a few. Pieces numbered
// below breakable_from take no repair that makes an identical syllable differ. A pixel lit
// where its syllable's source has no pixel next to it (a stray stroke, not a moved one) costs
// stray_cost wrong pixels more (0: the same as any other). keep_strokes: no change may add a
// stroke to a syllable or take one away (legibility.h's strokes added and lost), only move
// strokes by a pixel; strokes_kept (by syllable number; empty: none) asks the same for some
// syllables only.
std::vector<Glyph16> legible_descent(std::vector<Glyph16> pieces, const std::vector<PieceUse>& uses,
                                     const KoreanSource& source, double max_price = 1e18, long broken_cost = 4,
                                     int breakable_from = 0, long stray_cost = 0, bool keep_strokes = false,
                                     std::vector<bool> strokes_kept = {});
