// The program's own Korean texts (title, key box, prompts, messages, the sample line, the
// picker's page names), read from the string literals of its sources, drawn in the system font
// VEK.KOR: every syllable reads as itself among all 11,172 of Unifont, and all are Unifont's
// glyphs pixel for pixel except the few with a final ㄴ whose shape no set of the form holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "font_oracles.h"
#include "fonts/korean_font.h"
#include "support/iconv_johab.h"
#include "support/machine.h"

namespace {

// The Hangul syllables (U+AC00 + n) of every string literal outside comments in the given
// folders of src/.
std::set<int> syllables_of_program_texts() {
    std::set<int> found;
    for (const char* folder : {"app", "screen", "files", "hangul", "symbols"})
        for (const auto& entry : std::filesystem::directory_iterator(std::string(VEK_SOURCE_DIR) + "/src/" + folder)) {
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                size_t first = line.find_first_not_of(" \t");
                if (first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
                bool quoted = false;
                for (size_t k = 0; k < line.size(); ++k) {
                    unsigned char b = uint8_t(line[k]);
                    if (b == '\\' && quoted) {
                        ++k;
                    } else if (b == '"') {
                        quoted = !quoted;
                    } else if (!quoted && b == '/' && k + 1 < line.size() && line[k + 1] == '/') {
                        break;
                    } else if (quoted && (b & 0xF0) == 0xE0 && k + 2 < line.size()) {
                        uint32_t c = (b & 0x0Fu) << 12 | (uint8_t(line[k + 1]) & 0x3Fu) << 6 | (uint8_t(line[k + 2]) & 0x3Fu);
                        if (c >= 0xAC00 && c <= 0xD7A3) found.insert(int(c - 0xAC00));
                        k += 2;
                    }
                }
            }
        }
    return found;
}

// Vowels (1-21) over which VEK.KOR draws the final ㄴ otherwise than Unifont: Unifont draws
// this final in eleven shapes, lowering the vowels built on ㅜ by a row over it only, and a
// final set serves several vowels; these stay nearest to their own glyph (see the README).
bool nieun_residue(int n) {
    static const std::set<int> vowels = {1, 5, 7, 9, 13, 14, 15, 16, 17, 18, 19, 21};  // ㅏ ㅓ ㅕ ㅗ ㅛ ㅜ ㅝ ㅞ ㅟ ㅠ ㅡ ㅣ
    return n % 28 == 4 && vowels.count(n / 28 % 21 + 1);
}

uint16_t code_of(int n) {
    std::string j = utf8_to_johab(utf8_of(0xAC00 + uint32_t(n)));
    return uint16_t(uint8_t(j[0]) | uint8_t(j[1]) << 8);
}

TEST(ProgramTexts, DrawInTheSystemFontAsUnifontDrawsThem) {
    reset_machine();
    TempDir dir;
    start_test_screen();
    dir.write("VEK.KOR", built_font("VEK.KOR"));
    ASSERT_EQ(load_korean_font("VEK.KOR"), 1);
    std::set<int> texts = syllables_of_program_texts();
    // The title, the key box and the sample line are among them.
    for (const char* s : {"벡", "관", "리", "기", "환", "삽", "입", "름", "운", "한", "글"})
        EXPECT_TRUE(texts.count(int((uint8_t(s[0]) & 0x0F) << 12 | (uint8_t(s[1]) & 0x3F) << 6 | (uint8_t(s[2]) & 0x3F)) - 0xAC00))
            << s;
    std::vector<Picture> source(11172);
    for (uint32_t m = 0; m < 11172; ++m) source[m] = unifont().at(0xAC00 + m).bits;
    std::string differing;
    for (int n : texts) {
        Picture drawn = draw_two_byte(code_of(n));
        int own = pixel_difference(drawn, source[size_t(n)]);
        for (int m = 0; m < 11172; ++m)
            if (m != n) {
                int other = pixel_difference(drawn, source[size_t(m)]);
                EXPECT_GT(other, own) << utf8_of(0xAC00 + uint32_t(n)) << " reads as " << utf8_of(0xAC00 + uint32_t(m));
            }
        if (own != 0) {
            differing += utf8_of(0xAC00 + uint32_t(n)) + " ";
            EXPECT_TRUE(nieun_residue(n)) << utf8_of(0xAC00 + uint32_t(n)) << " differs from Unifont in " << own
                                          << " pixels";
        }
    }
    std::printf("%zu syllables in the program's texts; drawn otherwise than Unifont: %s\n", texts.size(),
                differing.c_str());
}

}  // namespace
