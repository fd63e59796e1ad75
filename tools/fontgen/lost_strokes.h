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

// A level bar the source draws a row higher or lower from syllable to syllable (Baekmuk
// Dotum's ㅜ over the different finals: row 7 over ㄱ ㄹ, row 8 over ㄴ ㅁ ㅂ ㅅ ㅇ) splits
// each pixel's vote between two rows, and the part keeps a dotted bar in neither. Each of
// parts keeps the bar in one of the rows its syllables draw it in (a syllable's bar: its
// fullest row of rows 4-10, of at least min_bar pixels), the one where the part already has
// most of it; a pixel of that row is lit where at least half of the part's syllables draw
// their bar, in that row or the next, through that column, and what the part keeps of it in
// the rows beside it goes where fewer than half of them have ink there.
void restore_moved_bars(std::vector<Glyph16>& pieces, const std::vector<PieceUse>& uses, const std::vector<int>& parts,
                        int min_bar = 8);
