// Strokes of a vowel that a shared final has taken over, given back to the vowel's parts.
#pragma once

#include <vector>

#include "pieces.h"

// pieces below parts are initial-plus-vowel parts, the others finals; each use ORs its part
// (piece[0]) with its final (piece[1]). The descent sets one pixel of one piece at a time, so
// a stroke that some vowels of a final set draw lower over one final than over the others
// (the stem of ㅣ ㅓ ㅕ ㅟ beside Baekmuk's ㄴ) settles in that final, where it is a stray
// stroke in the syllables of the set's other vowels (a stem beside the ㅜ of 운). Here each lit
// pixel of a final is weighed against the block move the descent cannot make: the final
// lets it go and each part that serves it lights it or not, whichever its own syllables read
// better with (the reader's measure of the descent: a stray pixel costs 1-3 by its distance
// from the syllable's ink, a pixel left out 1). Every move lowers that measure.
void give_final_strokes_to_parts(std::vector<Glyph16>& pieces, const std::vector<PieceUse>& uses, int parts,
                                 int max_rounds = 10);
