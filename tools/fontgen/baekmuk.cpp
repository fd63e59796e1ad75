#include <iconv.h>

#include "styles.h"

namespace {

// The KS C 5601 code (GL bytes, row high) of a character, 0 when it has none.
uint16_t ks_code(uint32_t unicode) {
    iconv_t cd = iconv_open("EUC-KR", "UTF-32LE");
    if (cd == iconv_t(-1)) return 0;
    unsigned char in[4] = {uint8_t(unicode), uint8_t(unicode >> 8), uint8_t(unicode >> 16), 0};
    unsigned char out[4] = {};
    char *ip = reinterpret_cast<char*>(in), *op = reinterpret_cast<char*>(out);
    size_t il = 4, ol = sizeof out;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == size_t(-1) || ol != 2 || out[0] < 0xA1) return 0;
    return uint16_t((out[0] & 0x7F) << 8 | (out[1] & 0x7F));
}

}  // namespace

KoreanSource baekmuk_korean_source(const std::map<uint16_t, Glyph16>& pcf) {
    KoreanSource src;
    auto find = [&](uint32_t unicode, Glyph16& out) {
        auto it = pcf.find(ks_code(unicode));
        if (it == pcf.end()) return false;
        out = it->second;
        return true;
    };
    for (int n = 0; n < SYLLABLES; ++n) src.present[size_t(n)] = find(0xAC00 + uint32_t(n), src.syllable[size_t(n)]);
    for (int i = 1; i < 20; ++i) find(INITIAL_JAMO[i], src.initial_alone[size_t(i)]);
    for (int v = 1; v < 22; ++v) find(0x314F + uint32_t(v) - 1, src.vowel_alone[size_t(v)]);
    return src;
}
