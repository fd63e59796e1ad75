// The 200 Hangul syllables seen most often in Korean prose, most frequent first (counted by
// count-syllables.sh over the Korean web pages and blog feeds of python chardet's test data
// and Vim's Korean tutor, about 118,000 syllables).
#pragma once

#include <vector>

// Syllable numbers (U+AC00 + n).
const std::vector<int>& frequent_syllables();
