/*
 * Takes iconv, through utf8_to_johab, as the reference for the project's own Johab converter: the
 * syllable function and the symbol table are compared code by code, then to_johab on a whole mixed
 * literal.
 */
#include <gtest/gtest.h>

#include "screen/johab.h"
#include "support/iconv_johab.h"

// The converter agrees with iconv on every Hangul syllable and on each symbol of its table.
TEST(Johab, EverySyllableMatchesIconv) {
    for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) {
        // Code points from U+0800 to U+FFFF take three UTF-8 bytes; U+AC00 becomes EA B0 80.
        std::string utf8 = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        std::string expected = utf8_to_johab(utf8);
        uint16_t code = johab_detail::syllable_johab(c);
        ASSERT_EQ(expected, std::string({char(code >> 8), char(code & 0xFF)})) << "U+" << std::hex << unsigned(c);
    }
}

TEST(Johab, SymbolTableMatchesIconv) {
    for (const auto& s : johab_detail::SYMBOLS) {
        char32_t c = s.unicode;
        std::string utf8 = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        EXPECT_EQ(utf8_to_johab(utf8), std::string({char(s.johab >> 8), char(s.johab & 0xFF)}));
    }
}

TEST(Johab, MixedLiteral) {
    // Being constexpr, the conversion itself runs at compile time.
    static constexpr auto text = to_johab("┃  F2    : 일단 저장   ┃");
    EXPECT_EQ(std::string(text.c_str()), utf8_to_johab("┃  F2    : 일단 저장   ┃"));
}
