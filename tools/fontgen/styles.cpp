#include "styles.h"

#include <array>

int BOLD_GAP_STEM_ROWS = 8;

// Compatibility jamo of the initials 1-19.
const uint32_t INITIAL_JAMO[20] = {0,      0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139,
                                       0x3141, 0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148,
                                       0x3149, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

const char* style_name(Style s) {
    switch (s) {
    case Style::regular: return "regular";
    case Style::bold: return "bold";
    case Style::slant: return "slant";
    case Style::bold_slant: return "bold slant";
    }
    return "";
}

namespace {

// The pixels of g that lie in an upright stroke of at least `rows` pixels, row by row.
std::array<unsigned, 16> long_uprights(const Glyph16& g, int rows) {
    std::array<unsigned, 16> rows_of{}, out{};
    for (size_t r = 0; r < 16; ++r) rows_of[r] = unsigned(g[2 * r] << 8 | g[2 * r + 1]);
    for (unsigned bit = 1; bit < 0x10000; bit <<= 1)
        for (int r = 0; r < 16;) {
            int end = r;
            while (end < 16 && (rows_of[size_t(end)] & bit)) ++end;
            if (end - r >= rows)
                for (int k = r; k < end; ++k) out[size_t(k)] |= bit;
            r = end == r ? r + 1 : end;
        }
    return out;
}

}  // namespace

Glyph16 styled(const Glyph16& g, Style s) {
    Glyph16 out{};
    const bool bold = s == Style::bold || s == Style::bold_slant;
    std::array<unsigned, 16> stems{};
    if (bold) stems = long_uprights(g, BOLD_GAP_STEM_ROWS);
    for (size_t r = 0; r < 16; ++r) {
        unsigned row = unsigned(g[2 * r] << 8 | g[2 * r + 1]);
        if (bold) {
            // Each stroke thickens by a pixel to the right, except into the one-pixel gap
            // between two long upright strokes: closed, the stems of ㅐ and ㅔ would become
            // one block and ㅐ ㅒ, ㅔ ㅖ draw the same.
            unsigned kept_gap = (stems[r] >> 1) & (stems[r] << 1) & ~row;
            row = (row | ((row >> 1) & ~kept_gap)) & 0xFFFF;
        }
        // The top leans right: rows 0-3 by two pixels, rows 4-9 by one.
        if (s == Style::slant || s == Style::bold_slant) row >>= (15 - int(r)) / 6;
        out[2 * r] = uint8_t(row >> 8), out[2 * r + 1] = uint8_t(row);
    }
    return out;
}

KoreanSource styled(const KoreanSource& source, Style s) {
    KoreanSource out;
    out.present = source.present;
    for (size_t n = 0; n < out.syllable.size(); ++n) out.syllable[n] = styled(source.syllable[n], s);
    for (size_t n = 0; n < out.initial_alone.size(); ++n) out.initial_alone[n] = styled(source.initial_alone[n], s);
    for (size_t n = 0; n < out.vowel_alone.size(); ++n) out.vowel_alone[n] = styled(source.vowel_alone[n], s);
    return out;
}

KoreanSource unifont_korean_source(const std::map<uint32_t, UnifontGlyph>& unifont) {
    KoreanSource src;
    auto glyph = [&](uint32_t code) {
        auto it = unifont.find(code);
        return it == unifont.end() ? Glyph16{} : it->second.bits;
    };
    for (int n = 0; n < SYLLABLES; ++n) src.syllable[size_t(n)] = glyph(0xAC00 + uint32_t(n));
    src.present.fill(true);
    for (int i = 1; i < 20; ++i) src.initial_alone[size_t(i)] = glyph(INITIAL_JAMO[i]);
    for (int v = 1; v < 22; ++v) src.vowel_alone[size_t(v)] = glyph(0x314F + uint32_t(v) - 1);
    return src;
}
