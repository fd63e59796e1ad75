// How faithfully the driver redraws a built Korean font: the file goes through the real
// loader into a glyph table and every syllable is drawn the way the driver draws it.
#pragma once

#include <string>

#include "korean_forms.h"

// Measured over the syllables the source draws (all 11,172 for Unifont).
struct Fidelity {
    int measured = 0, without_final = 0;
    int identical = 0;
    int identical_without_final = 0;
    double mean = 0;                 // differing pixels per syllable
    int worst = 0;
};

// dir/name is loaded as a font file; throws std::runtime_error when the loader refuses it.
Fidelity measure_fidelity(const std::string& dir, const std::string& name, const KoreanSource& source);
