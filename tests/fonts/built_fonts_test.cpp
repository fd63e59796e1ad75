// The fonts the build ships, drawn through the driver and compared with their sources.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "fontformat/glyph_layout.h"
#include "font_oracles.h"
#include "fonts/english_fonts.h"
#include "fonts/korean_font.h"
#include "screen/driver_calls.h"
#include "support/iconv_johab.h"
#include "support/machine.h"

namespace {

class BuiltFonts : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        start_test_screen();
        drv_attribute = 0;
    }
    // Copies a built font into the working directory and loads it with load.
    void load(const char* name, uint16_t (*loader)(const char*)) {
        dir.write(name, built_font(name));
        ASSERT_EQ(loader(name), 1) << name;
    }
    TempDir dir;
};

uint16_t code_of(uint32_t unicode) {
    std::string j = utf8_to_johab(utf8_of(unicode));
    return uint16_t(uint8_t(j[0]) | uint8_t(j[1]) << 8);
}

// fontgen's bold: every lit pixel also lights the one to its right, except where that pixel
// is the one-pixel gap between two upright strokes of eight pixels or more (the stems of ㅐ
// and ㅔ, which would otherwise close and draw ㅐ as ㅒ).
Picture bold(Picture p) {
    auto lit = [&](int x, int y) { return x >= 0 && x < 16 && y >= 0 && y < 16 && ((p[size_t(2 * y + x / 8)] >> (7 - x % 8)) & 1); };
    auto in_long_upright = [&](int x, int y) {
        if (!lit(x, y)) return false;
        int top = y, bottom = y;
        while (lit(x, top - 1)) --top;
        while (lit(x, bottom + 1)) ++bottom;
        return bottom - top + 1 >= 8;
    };
    Picture out = p;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x + 1 < 16; ++x)
            if (lit(x, y) && !lit(x + 1, y) && !(in_long_upright(x, y) && in_long_upright(x + 2, y)))
                out[size_t(2 * y + (x + 1) / 8)] |= uint8_t(0x80 >> ((x + 1) % 8));
    return out;
}

Picture plain(Picture p) { return p; }

// The top leans right: rows 0-3 by two pixels, rows 4-9 by one.
Picture slant(Picture p) {
    for (size_t r = 0; r < 16; ++r) {
        unsigned row = unsigned(p[2 * r] << 8 | p[2 * r + 1]) >> ((15 - r) / 6);
        p[2 * r] = uint8_t(row >> 8), p[2 * r + 1] = uint8_t(row);
    }
    return p;
}
Picture bold_slant(Picture p) { return slant(bold(p)); }

struct Redraw {
    int identical = 0, identical_without_final = 0;
    double mean = 0;
};

Redraw redraw_all(Picture (*style)(Picture)) {
    Redraw r;
    long total = 0;
    for (uint32_t n = 0; n < 11172; ++n) {
        Picture source = style(unifont().at(0xAC00 + n).bits);
        int d = pixel_difference(draw_two_byte(code_of(0xAC00 + n)), source);
        total += d;
        r.identical += d == 0;
        r.identical_without_final += d == 0 && n % 28 == 0;
    }
    r.mean = double(total) / 11172;
    return r;
}


// Unicode syllable number of initial i (1-19), vowel v (1-21), final f (0-27).
int syllable_index(int i, int v, int f) { return ((i - 1) * 21 + (v - 1)) * 28 + f; }

// Every syllable as iconv encodes it, drawn by the driver from each Unifont-based font.
TEST_F(BuiltFonts, UnifontSyllablesAreRedrawnFaithfully) {
    struct Case {
        const char* name;
        Picture (*style)(Picture);
        double min_share, max_mean;
    } cases[] = {
        // Legibility first: syllables that would read as another are drawn otherwise.
        {"VEK.KOR", plain, 0.975, 0.35},      // 10 initial sets
        // Composed glyphs, two final sets: the repairs keep the strokes of the frequent
        // syllables and leave the strays in rarer ones (8,003 identical, mean 2.66).
        {"UNIGLYPH.KOR", plain, 0.70, 2.8},
        {"UNIBOLD.KOR", bold, 0.68, 3.2},     // 8 initial sets: fewer shapes for syllables with a final
    };
    for (const Case& c : cases) {
        load(c.name, load_korean_font);
        Redraw r = redraw_all(c.style);
        std::printf("%s: %d of 11172 identical, %d of 399 without a final, mean %.2f differing pixels\n", c.name,
                    r.identical, r.identical_without_final, r.mean);
        EXPECT_EQ(r.identical_without_final, 399) << c.name;
        EXPECT_GE(r.identical, int(c.min_share * 11172)) << c.name;
        EXPECT_LT(r.mean, c.max_mean) << c.name;
    }
}


// No syllable of a Unifont-based font reads as another: each drawing lies nearer to the styled
// Unifont glyph of its own syllable than to that of every syllable that differs from it in one
// jamo (fontgen's own measure weighs all 11,172; this one is written apart from it).
TEST_F(BuiltFonts, EveryUnifontSyllableReadsAsItself) {
    struct Case {
        const char* name;
        Picture (*style)(Picture);
    } cases[] = {{"VEK.KOR", plain},     {"UNIGLYPH.KOR", plain}, {"UNIBOLD.KOR", bold},
                 {"UNISLANT.KOR", slant}, {"UNIBDSL.KOR", bold_slant}};
    for (const Case& c : cases) {
        load(c.name, load_korean_font);
        std::vector<Picture> source(11172);
        for (uint32_t n = 0; n < 11172; ++n) source[n] = c.style(unifont().at(0xAC00 + n).bits);
        int misread = 0;
        std::string examples;
        for (int i = 1; i < 20; ++i)
            for (int v = 1; v < 22; ++v)
                for (int f = 0; f < 28; ++f) {
                    int n = syllable_index(i, v, f);
                    Picture drawn = draw_two_byte(code_of(0xAC00 + uint32_t(n)));
                    int own = pixel_difference(drawn, source[size_t(n)]);
                    std::vector<int> neighbours;
                    for (int k = 1; k < 20; ++k) neighbours.push_back(syllable_index(k, v, f));
                    for (int k = 1; k < 22; ++k) neighbours.push_back(syllable_index(i, k, f));
                    for (int k = 0; k < 28; ++k) neighbours.push_back(syllable_index(i, v, k));
                    for (int m : neighbours)
                        if (m != n && pixel_difference(drawn, source[size_t(m)]) <= own) {
                            if (++misread <= 10) examples += utf8_of(0xAC00 + uint32_t(n)) + ">" + utf8_of(0xAC00 + uint32_t(m)) + " ";
                            break;
                        }
                }
        EXPECT_EQ(misread, 0) << c.name << ": " << examples;
    }
}

// In the jamo-set fonts the lone jamo are pieces: ㄱ and ㅋ alone are their initial pieces, a
// vowel alone is the vowel piece drawn with ㄱ and ㅋ. Each shows its own strokes only: ㄱ alone
// and ㅣ alone drawn over each other make Unifont's 기, and neither holds a pixel of the other.
TEST_F(BuiltFonts, LoneJamoOfTheJamoFontsShowOnlyTheirOwnStrokes) {
    struct Case {
        const char* name;
        Picture (*style)(Picture);
    } cases[] = {{"VEK.KOR", plain}, {"UNIBOLD.KOR", bold}, {"UNISLANT.KOR", slant}, {"UNIBDSL.KOR", bold_slant}};
    for (const Case& c : cases) {
        load(c.name, load_korean_font);
        for (uint32_t initial : {0x3131u, 0x314Bu}) {  // ㄱ ㅋ
            Picture alone = draw_two_byte(code_of(initial));
            EXPECT_GT(pixel_difference(alone, Picture{}), 6) << c.name << " U+" << std::hex << initial;
            int initial_index = initial == 0x3131 ? 0 : 15;
            for (int v = 0; v < 21; ++v) {
                if (initial_set_for_vowel[v + 1] != 0) continue;  // ㅏ ㅐ ㅑ ㅒ ㅓ ㅔ ㅕ ㅖ ㅣ
                Picture vowel = draw_two_byte(code_of(0x314F + uint32_t(v)));
                Picture both = alone, overlap{};
                for (size_t k = 0; k < 32; ++k) both[k] |= vowel[k], overlap[k] = alone[k] & vowel[k];
                uint32_t syllable = 0xAC00 + uint32_t((initial_index * 21 + v) * 28);
                EXPECT_EQ(both, c.style(unifont().at(syllable).bits)) << c.name << " U+" << std::hex << syllable;
                EXPECT_EQ(overlap, Picture{}) << c.name << " U+" << std::hex << syllable;
            }
        }
    }
}

// A vowel with a final but no initial (what the three-set keyboard shows when a vowel comes
// first) holds no stroke of ㄱ: its pixels lie in the syllable with ㅇ, whose initial sits where
// ㄱ's strokes would. The pieces put a vowel under ㄱ a pixel or two away from where it stands
// under ㅇ, so a few pixels a glyph may differ; a stroke of ㄱ would add some eight to each.
TEST_F(BuiltFonts, VowelsWithAFinalButNoInitialCarryNoStrokeOfGiyeok) {
    struct Case {
        const char* name;
        Picture (*style)(Picture);
    } cases[] = {{"VEK.KOR", plain}, {"UNIBOLD.KOR", bold}, {"UNIBDSL.KOR", bold_slant}};
    for (const Case& c : cases) {
        load(c.name, load_korean_font);
        int stray = 0, glyphs = 0;
        for (int v = 1; v < 22; ++v)
            for (int f = 1; f < 28; ++f, ++glyphs) {
                uint16_t johab = johab_of_jamo(0, v, f);
                Picture drawn = draw_two_byte(uint16_t(johab >> 8 | (johab & 0xFF) << 8));
                Picture with_ieung = c.style(unifont().at(0xAC00 + uint32_t(syllable_index(12, v, f))).bits);
                for (size_t k = 0; k < 32; ++k) stray += std::popcount(unsigned(drawn[k] & ~with_ieung[k]));
            }
        EXPECT_LT(stray, 2 * glyphs) << c.name;
    }
}

// The clusters ㄳ … ㅄ of the Johab code are finals with neither initial nor vowel: drawn as
// the final alone, low in the cell, with no vowel stem and no stand-in initial above it (the
// Unifont fonts, whose finals fontgen can take apart from every syllable).
TEST_F(BuiltFonts, LoneFinalClustersAreDrawnAsTheFinalAlone) {
    const uint32_t clusters[] = {0x3133, 0x3135, 0x3136, 0x313A, 0x313B, 0x313C,
                                 0x313D, 0x313E, 0x313F, 0x3140, 0x3144};
    for (const char* name : {"VEK.KOR", "UNIBOLD.KOR", "UNISLANT.KOR", "UNIGLYPH.KOR", "UNIBDSL.KOR"}) {
        load(name, load_korean_font);
        for (uint32_t u : clusters) {
            Picture p = draw_two_byte(code_of(u));
            int upper = 0;
            for (size_t k = 0; k < 16; ++k) upper += p[k] != 0;  // rows 0-7
            EXPECT_NE(p, Picture{}) << name << " U+" << std::hex << u;
            EXPECT_EQ(upper, 0) << name << " U+" << std::hex << u;
        }
    }
}

TEST_F(BuiltFonts, EveryKoreanFontLoadsAndCoversTheFourSizes) {
    const char* names[] = {"VEK.KOR",    "UNIBOLD.KOR", "UNISLANT.KOR", "UNIGLYPH.KOR", "UNIBDSL.KOR",
                           "BATANG.KOR", "GULIM.KOR",   "DOTUM.KOR",    "HEADLINE.KOR"};
    std::set<size_t> sizes;
    for (const char* name : names) {
        sizes.insert(built_font(name).size());
        load(name, load_korean_font);
        EXPECT_NE(draw_two_byte(code_of(U'한')), Picture{}) << name;
    }
    EXPECT_EQ(sizes, (std::set<size_t>{11520, 12800, 15584, 29184}));
}

// Every code the symbol picker shows is drawn: page 0 from the box-drawing glyphs, pages 1-6
// as Unifont draws the KS X 1001 character at that place (narrow ones centred, box drawing
// stretched to both edges).
TEST_F(BuiltFonts, EveryPickerSymbolIsDrawnFromItsUnifontGlyph) {
    load("VEK.GRF", load_symbol_font);
    int drawn = 0;
    for (int t = 0x80; t <= 0xFF; ++t) {
        Picture p = draw_two_byte(uint16_t(t << 8 | 0xD4));
        EXPECT_NE(p, Picture{}) << std::hex << t;
        drawn++;
    }
    // The horizontal line runs through both edges so that neighbours join.
    Picture line = draw_two_byte(0x80D4);
    bool joins = false;
    for (size_t r = 0; r < 16; ++r) joins |= (line[2 * r] & 0x80) && (line[2 * r + 1] & 1);
    EXPECT_TRUE(joins);
    for (int page = 1; page <= 6; ++page)
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 16; ++j) {
                if ((i == 0 && j == 0) || (i == 5 && j == 15) || (i == 6 && j == 0) || (i == 11 && j == 15))
                    continue;  // the empty corners of the grid
                int t = 16 * i + j + 0x30;
                t += t > 0x90 ? 0x10 : t >= 0x7F ? 0x12 : 0;
                int row = 0, col = 0;
                ASSERT_TRUE(symbol_ks_position(uint8_t(0xD8 + page), uint8_t(t), row, col));
                uint32_t u = ks_unicode(row, col);
                Picture expected{};
                Picture drawn_glyph = draw_two_byte(uint16_t(t << 8 | (0xD8 + page)));
                if (u) {
                    const UnifontEntry& e = unifont().at(u);
                    expected = e.bits;
                    if (!e.wide && u >= 0x2500 && u <= 0x257F) {
                        // Box drawing is stretched to both edges: columns 0, 3, 5, 7, 8, 9, 11
                        // and 13 of the wide glyph are the eight columns of Unifont's, and a
                        // line that reaches an edge there reaches the cell's edge here.
                        static const int KEPT[8] = {0, 3, 5, 7, 8, 9, 11, 13};
                        for (size_t r = 0; r < 16; ++r) {
                            uint16_t row16 = uint16_t(drawn_glyph[2 * r] << 8 | drawn_glyph[2 * r + 1]);
                            uint8_t shrunk = 0;
                            for (int k = 0; k < 8; ++k)
                                if (row16 & (0x8000 >> KEPT[k])) shrunk |= uint8_t(0x80 >> k);
                            ASSERT_EQ(shrunk, e.bits[2 * r]) << "box drawing U+" << std::hex << u << " row " << r;
                            ASSERT_EQ(bool(row16 & 0x8000), bool(e.bits[2 * r] & 0x80));
                            ASSERT_EQ(bool(row16 & 1), bool(e.bits[2 * r] & 1));
                        }
                        drawn += 1;
                        continue;
                    }
                    if (!e.wide)
                        for (size_t r = 0; r < 16; ++r)
                            expected[2 * r] = uint8_t(e.bits[2 * r] >> 4), expected[2 * r + 1] = uint8_t(e.bits[2 * r] << 4);
                }
                ASSERT_EQ(drawn_glyph, expected) << "page " << page << " row " << row << " col " << col;
                drawn += u != 0;
            }
    EXPECT_EQ(drawn, 128 + 989);
}

TEST_F(BuiltFonts, EnglishFontsAndLineGlyphs) {
    for (const char* name : {"VEK.ENG", "TERMINUS.ENG", "TERMBOLD.ENG", "FIXED.ENG"}) load(name, load_english_font);
    EXPECT_EQ(built_font("VEK.ENG").size(), 4096u);
    EXPECT_EQ(built_font("FIXED.ENG").size(), 2048u);
    load("VEK.LIN", load_line_glyphs);
    // The frame pieces join: edges run through their cell, corners reach two neighbours.
    auto lit_rows = [](uint8_t code, uint8_t mask) {
        drv_put_char(0, 0, code);
        int n = 0;
        for (uint8_t b : cell(0, 0)) n += (b & mask) != 0;
        return n;
    };
    auto full_row = [](uint8_t code) {
        drv_put_char(0, 0, code);
        for (uint8_t b : cell(0, 0))
            if (b == 0xFF) return true;
        return false;
    };
    for (uint8_t code : {129, 132, 135}) EXPECT_TRUE(full_row(code)) << int(code);
    for (uint8_t code : {131, 133}) EXPECT_EQ(lit_rows(code, 0x18), 16) << int(code);
    EXPECT_TRUE(full_row(128) || lit_rows(128, 0x01) > 0);
    drv_put_char(0, 0, 128);
    EXPECT_NE(cell(0, 0)[15] & 0x18, 0);  // top-left corner goes down
    EXPECT_EQ(cell(0, 0)[0] & 0x18, 0);   // but not up
    drv_put_char(0, 0, 136);
    EXPECT_NE(cell(0, 0)[0] & 0x18, 0);   // bottom-right corner goes up
}

}  // namespace
