// Strokes the reader's fit leaves out because the source draws them a row or a column apart
// from syllable to syllable, drawn once more where they serve the most syllables.
#pragma once

#include <vector>

#include "pieces.h"

// The reader's fit sets each pixel of a piece by its own syllables' votes: where a piece's
// syllables draw a stroke in two or three places (Baekmuk Dotum's tick of ㅏ rows 4-6 over
// the different finals), no single place wins and the stroke is left out of every syllable
// (한 간 할 read as 힌 긴 힐). Here a target pixel left out with no ink of the drawing
// within a pixel costs lost_cost (a stroke lost), one left out beside the drawing's ink 1 (a
// stroke moved), a stray pixel 1-3 by its distance from the target's ink; each piece in turn
// lights the pixel that lowers that measure most over its uses, until none does. Only pieces
// first to end - 1 change.
void restore_lost_strokes(std::vector<Glyph16>& pieces, const std::vector<PieceUse>& uses, int first, int end,
                          int lost_cost, int max_rounds = 4);
