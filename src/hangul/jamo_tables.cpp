#include "hangul/jamo_tables.h"

namespace {

constexpr int index_of(char c) { return c - 32; }

// ---- Two-set layout: one row per letter A ... Z.
struct TwoSetKey {
    uint8_t kind, plain, shifted;
};
constexpr uint8_t C = TWO_SET_CONSONANT, V = TWO_SET_VOWEL;
constexpr TwoSetKey TWO_SET_LETTERS[26] = {
    {C, 8, 8},    // A ㅁ
    {V, 26, 26},  // B ㅠ
    {C, 16, 16},  // C ㅊ
    {C, 13, 13},  // D ㅇ
    {C, 5, 6},    // E ㄷ ㄸ
    {C, 7, 7},    // F ㄹ
    {C, 20, 20},  // G ㅎ
    {V, 13, 13},  // H ㅗ
    {V, 5, 5},    // I ㅑ
    {V, 7, 7},    // J ㅓ
    {V, 3, 3},    // K ㅏ
    {V, 29, 29},  // L ㅣ
    {V, 27, 27},  // M ㅡ
    {V, 20, 20},  // N ㅜ
    {V, 4, 6},    // O ㅐ ㅒ
    {V, 10, 12},  // P ㅔ ㅖ
    {C, 9, 10},   // Q ㅂ ㅃ
    {C, 2, 3},    // R ㄱ ㄲ
    {C, 4, 4},    // S ㄴ
    {C, 11, 12},  // T ㅅ ㅆ
    {V, 11, 11},  // U ㅕ
    {C, 19, 19},  // V ㅍ
    {C, 14, 15},  // W ㅈ ㅉ
    {C, 18, 18},  // X ㅌ
    {V, 19, 19},  // Y ㅛ
    {C, 17, 17},  // Z ㅋ
};

constexpr KeyMap two_set_column(int column) {
    KeyMap map{};
    for (int i = 0; i < 26; ++i) {
        const TwoSetKey& k = TWO_SET_LETTERS[i];
        map[size_t(index_of(char('A' + i)))] = column == 0 ? k.kind : column == 1 ? k.plain : k.shifted;
    }
    return map;
}

// ---- Three-set layout.
struct Entry {
    uint8_t kind, code;
};
constexpr Entry ini(uint8_t c) { return {KIND_INITIAL, c}; }
constexpr Entry vow(uint8_t c) { return {KIND_VOWEL, c}; }
constexpr Entry opn(uint8_t c) { return {KIND_VOWEL_OPEN, c}; }
constexpr Entry fin(uint8_t c) { return {KIND_FINAL, c}; }
constexpr Entry chr(char c) { return {KIND_CHAR, uint8_t(c)}; }

// Characters other than letters: Shift already changed the character, so both columns agree.
struct SymbolKey {
    char key;
    Entry entry;
};
constexpr SymbolKey THREE_SET_SYMBOLS[] = {
    {'1', fin(29)}, {'2', fin(22)}, {'3', fin(19)}, {'4', vow(19)}, {'5', vow(26)},
    {'6', vow(5)},  {'7', vow(12)}, {'8', vow(28)}, {'9', opn(20)}, {'0', ini(17)},
    {'!', fin(24)}, {'\'', ini(18)}, {'/', opn(13)}, {';', ini(9)}, {'<', chr('2')},
    {'>', chr('3')},
};

// Letters A ... Z: without Shift, with Shift.
constexpr Entry THREE_SET_LETTERS[26][2] = {
    {fin(23), fin(8)},    // A ㅇ, ㄷ
    {opn(20), chr('!')},  // B ㅜ
    {vow(10), fin(11)},   // C ㅔ, ㄻ
    {vow(29), fin(10)},   // D ㅣ, ㄺ
    {vow(11), fin(26)},   // E ㅕ, ㅋ
    {vow(3), fin(3)},     // F ㅏ, ㄲ
    {vow(27), chr('/')},  // G ㅡ
    {ini(4), chr('\'')},  // H ㄴ
    {ini(8), chr('8')},   // I ㅁ
    {ini(13), chr('4')},  // J ㅇ
    {ini(2), chr('5')},   // K ㄱ
    {ini(14), chr('6')},  // L ㅈ
    {ini(20), chr('1')},  // M ㅎ
    {ini(11), chr('0')},  // N ㅅ
    {ini(16), chr('9')},  // O ㅊ
    {ini(19), chr('>')},  // P ㅍ
    {fin(21), fin(28)},   // Q ㅅ, ㅍ
    {vow(4), vow(6)},     // R ㅐ, ㅒ
    {fin(5), fin(7)},     // S ㄴ, ㄶ
    {vow(7), chr(';')},   // T ㅓ
    {ini(5), chr('7')},   // U ㄷ
    {opn(13), fin(16)},   // V ㅗ, ㅀ
    {fin(9), fin(27)},    // W ㄹ, ㅌ
    {fin(2), fin(20)},    // X ㄱ, ㅄ
    {ini(7), chr('<')},   // Y ㄹ
    {fin(17), fin(25)},   // Z ㅁ, ㅊ
};

// part 0 = kind, 1 = code; shifted selects the column.
constexpr KeyMap three_set_column(int part, bool shifted) {
    KeyMap map{};
    auto put = [&](char key, Entry e) { map[size_t(index_of(key))] = part == 0 ? e.kind : e.code; };
    for (const SymbolKey& s : THREE_SET_SYMBOLS) put(s.key, s.entry);
    for (int i = 0; i < 26; ++i) put(char('A' + i), THREE_SET_LETTERS[i][shifted ? 1 : 0]);
    return map;
}

// A key that types no jamo must read as kind 0 in both columns: the step tests the plain one.
constexpr bool same_zero_entries(const KeyMap& a, const KeyMap& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] == 0) != (b[i] == 0)) return false;
    return true;
}
static_assert(same_zero_entries(three_set_column(0, false), three_set_column(0, true)));

}  // namespace

const KeyMap two_set_kind = two_set_column(0);
const KeyMap two_set_plain = two_set_column(1);
const KeyMap two_set_shifted = two_set_column(2);
const KeyMap three_set_kind_plain = three_set_column(0, false);
const KeyMap three_set_kind_shifted = three_set_column(0, true);
const KeyMap three_set_plain = three_set_column(1, false);
const KeyMap three_set_shifted = three_set_column(1, true);

const JamoPair vowel_pairs[7] = {
    {13, 3, 14},   // ㅗ ㅏ ㅘ
    {13, 4, 15},   // ㅗ ㅐ ㅙ
    {13, 29, 18},  // ㅗ ㅣ ㅚ
    {20, 7, 21},   // ㅜ ㅓ ㅝ
    {20, 10, 22},  // ㅜ ㅔ ㅞ
    {20, 29, 23},  // ㅜ ㅣ ㅟ
    {27, 29, 28},  // ㅡ ㅣ ㅢ
};

const JamoPair two_set_final_pairs[11] = {
    {2, 11, 4},    // ㄱ ㅅ ㄳ
    {4, 14, 6},    // ㄴ ㅈ ㄵ
    {4, 20, 7},    // ㄴ ㅎ ㄶ
    {7, 2, 10},    // ㄹ ㄱ ㄺ
    {7, 8, 11},    // ㄹ ㅁ ㄻ
    {7, 9, 12},    // ㄹ ㅂ ㄼ
    {7, 11, 13},   // ㄹ ㅅ ㄽ
    {7, 18, 14},   // ㄹ ㅌ ㄾ
    {7, 19, 15},   // ㄹ ㅍ ㄿ
    {7, 20, 16},   // ㄹ ㅎ ㅀ
    {9, 11, 20},   // ㅂ ㅅ ㅄ
};

const JamoPair three_set_final_pairs[13] = {
    {2, 2, 3},     // ㄱ ㄱ ㄲ
    {2, 21, 4},    // ㄱ ㅅ ㄳ
    {5, 24, 6},    // ㄴ ㅈ ㄵ
    {5, 29, 7},    // ㄴ ㅎ ㄶ
    {9, 2, 10},    // ㄹ ㄱ ㄺ
    {9, 17, 11},   // ㄹ ㅁ ㄻ
    {9, 19, 12},   // ㄹ ㅂ ㄼ
    {9, 21, 13},   // ㄹ ㅅ ㄽ
    {9, 27, 14},   // ㄹ ㅌ ㄾ
    {9, 28, 15},   // ㄹ ㅍ ㄿ
    {9, 29, 16},   // ㄹ ㅎ ㅀ
    {19, 21, 20},  // ㅂ ㅅ ㅄ
    {21, 21, 22},  // ㅅ ㅅ ㅆ
};

const uint8_t initial_to_final[21] = {1,  1,  2,  3,  5,  8,  1,  9,  17, 19, 1,
                                      21, 22, 23, 24, 1,  25, 26, 27, 28, 29};
