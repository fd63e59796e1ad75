// Fixed texts in the Johab code, written as UTF-8 in the source and converted at compile time:
//
//     static constexpr auto TITLE = to_johab(" 벡 자형 목록 관리기 1.2");
//     put_text(0, 0, TITLE.c_str());
//
// Hangul syllables are computed from their jamo; the few symbols the texts use come from a
// small table (each checked against iconv's JOHAB converter in the tests). A character that is
// neither stops the compilation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace johab_detail {

struct SymbolCode {
    char32_t unicode;
    uint16_t johab;
};

// KS X 1001 symbols the program's texts use, with their Johab codes.
inline constexpr SymbolCode SYMBOLS[] = {
    {U'─', 0xDBA1}, {U'┃', 0xDBAD}, {U'┎', 0xDBC7}, {U'┒', 0xDBC1}, {U'┖', 0xDBC5}, {U'┚', 0xDBC3},
    {U'←', 0xD977}, {U'→', 0xD976}, {U'↑', 0xD978}, {U'↓', 0xD979},
};

// Johab 5-bit codes of the 21 medial vowels, in Unicode order.
inline constexpr uint8_t MEDIAL_CODES[21] = {3,  4,  5,  6,  7,  10, 11, 12, 13, 14, 15,
                                             18, 19, 20, 21, 22, 23, 26, 27, 28, 29};

constexpr uint16_t syllable_johab(char32_t c) {
    unsigned index = unsigned(c - 0xAC00);
    unsigned initial = index / (21 * 28), medial = index / 28 % 21, final = index % 28;
    unsigned final_code = final == 0 ? 1 : final <= 16 ? final + 1 : final + 2;
    return uint16_t(0x8000 | (initial + 2) << 10 | MEDIAL_CODES[medial] << 5 | final_code);
}

constexpr uint16_t char_johab(char32_t c) {
    if (c >= 0xAC00 && c <= 0xD7A3) return syllable_johab(c);
    for (const SymbolCode& s : SYMBOLS)
        if (s.unicode == c) return s.johab;
    throw "character without a Johab code in johab.h";
}

}  // namespace johab_detail

template <std::size_t N>
struct JohabString {
    char bytes[N] = {};
    constexpr const char* c_str() const { return bytes; }
    constexpr std::size_t size() const {
        std::size_t n = 0;
        while (bytes[n]) ++n;
        return n;
    }
};

// Johab never needs more bytes than UTF-8, so the literal's size is enough room.
template <std::size_t N>
consteval JohabString<N> to_johab(const char (&utf8)[N]) {
    JohabString<N> out{};
    std::size_t o = 0;
    for (std::size_t i = 0; i + 1 < N;) {
        auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.bytes[o++] = char(b);
            ++i;
            continue;
        }
        char32_t c = 0;
        int extra = 0;
        if ((b & 0xE0) == 0xC0) c = b & 0x1F, extra = 1;
        else if ((b & 0xF0) == 0xE0) c = b & 0x0F, extra = 2;
        else if ((b & 0xF8) == 0xF0) c = b & 0x07, extra = 3;
        else throw "invalid UTF-8";
        for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += std::size_t(extra) + 1;
        uint16_t code = johab_detail::char_johab(c);
        out.bytes[o++] = char(code >> 8);
        out.bytes[o++] = char(code & 0xFF);
    }
    return out;
}

// A fixed text's two forms by pointer, for the tables of texts that tests read.
struct FixedTextRef {
    const char* johab;
    const char* utf8;
};

// A fixed text kept both ways, written once: the Johab the program shows and the UTF-8 it is
// written as, which tests check against iconv.
//
//     constexpr auto SAVING = fixed_text(" 목록을 저장합니다. ");
//     show_message(SAVING.c_str());  // a test reads SAVING.utf8
template <std::size_t N>
struct FixedText {
    JohabString<N> johab;
    const char* utf8;
    constexpr const char* c_str() const { return johab.c_str(); }
    constexpr operator FixedTextRef() const { return {c_str(), utf8}; }
};

template <std::size_t N>
consteval FixedText<N> fixed_text(const char (&utf8)[N]) {
    return FixedText<N>{to_johab(utf8), utf8};
}
