/*
 * Copies the Hangul syllables and lone jamo out of a glyph map, marking which syllables it has.
 */
#include "styles.h"

KoreanSource baekmuk_korean_source(const std::map<uint32_t, UnifontGlyph>& baekmuk) {
    KoreanSource src;
    auto find = [&](uint32_t unicode, Glyph16& out) {
        auto it = baekmuk.find(unicode);
        if (it == baekmuk.end()) return false;
        out = it->second.bits;
        return true;
    };
    for (int n = 0; n < SYLLABLES; ++n) src.present[size_t(n)] = find(0xAC00 + uint32_t(n), src.syllable[size_t(n)]);
    for (int i = 1; i < 20; ++i) find(INITIAL_JAMO[i], src.initial_alone[size_t(i)]);
    // Vowels count from 1: vowel 1 is U+314F, vowel 21 U+3163.
    for (int v = 1; v < 22; ++v) find(0x314F + uint32_t(v) - 1, src.vowel_alone[size_t(v)]);
    return src;
}
