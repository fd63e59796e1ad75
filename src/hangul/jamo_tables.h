// The jamo data of the two keyboard layouts: key maps and the pair tables that combine vowels
// and final consonants. Codes are the 5-bit Johab codes of the syllable's three parts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Key kinds of the two-set map.
enum : uint8_t { TWO_SET_NONE = 0, TWO_SET_CONSONANT = 1, TWO_SET_VOWEL = 2 };

// Key kinds of the three-set map (kind 5 does not occur).
enum : uint8_t {
    KIND_NONE = 0,        // not a Hangul key: types itself
    KIND_INITIAL = 1,     // initial consonant, initial code
    KIND_VOWEL = 2,       // vowel that begins no compound, medial code
    KIND_VOWEL_OPEN = 3,  // vowel that can begin a compound (ㅗ, ㅜ), medial code
    KIND_FINAL = 4,       // final consonant, final code
    KIND_CHAR = 6,        // types another ASCII character, given as the code
};

// The key maps hold 59 entries for the codes 32 ... 90 (space to Z): index key_code - 32, and
// key_code - 64 for a ... z, so both cases of a letter share one entry.
constexpr std::size_t KEY_MAP_SIZE = 59;
using KeyMap = std::array<uint8_t, KEY_MAP_SIZE>;

// Two-set: consonants as initial codes, vowels as medial codes.
extern const KeyMap two_set_kind;
extern const KeyMap two_set_plain;
extern const KeyMap two_set_shifted;

extern const KeyMap three_set_kind_plain;
extern const KeyMap three_set_kind_shifted;
extern const KeyMap three_set_plain;
extern const KeyMap three_set_shifted;

struct JamoPair {
    uint8_t first, second, result;
};

// The result of the pair (first, second) in a pair table, 0 when the table holds none.
template <std::size_t N>
constexpr uint16_t pair_result(const JamoPair (&pairs)[N], uint16_t first, uint16_t second) {
    for (const JamoPair& p : pairs)
        if (p.first == first && p.second == second) return p.result;
    return 0;
}

// Compound vowels (medial codes), for both layouts.
extern const JamoPair vowel_pairs[7];
// Two-set compound finals: two consonants as initial codes -> final code.
extern const JamoPair two_set_final_pairs[11];
// Three-set compound finals: two final codes -> final code.
extern const JamoPair three_set_final_pairs[13];
// The final code of each initial code 0 ... 20; 1 (none) for ㄸ, ㅃ, ㅉ, which have no final form.
extern const uint8_t initial_to_final[21];
