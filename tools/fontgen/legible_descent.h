// Pieces that redraw their syllables legibly. The plain descent (pieces.h) counts every wrong
// pixel alike; this one flips single pixels of the pieces and keeps a flip when it brings the
// misread syllables nearer to reading right (fewer pixels short of being nearer to their own
// source glyph than to any other), or, at no cost to legibility, when it leaves fewer wrong
// pixels. A syllable is misread when the source glyph of another syllable lies as near to its
// drawing as its own, or nearer; every syllable the source has is a candidate.
#pragma once

#include <vector>

#include "korean_forms.h"
#include "pieces.h"

// Every use names its syllable; the drawing of a use is the OR of its pieces.
std::vector<Glyph16> legible_descent(std::vector<Glyph16> pieces, const std::vector<PieceUse>& uses,
                                     const KoreanSource& source, int max_sweeps = 12);
