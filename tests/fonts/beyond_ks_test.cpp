// The syllables KS X 1001 lacks, which the Baekmuk fonts (drawn only for its 2,350) compose
// from their pieces, against Unifont's drawings of the same syllables: a reference we did not
// make, of another design but of the same structure. Tesseract cannot read these syllables
// (its Korean model knows only KS X 1001), so strokes are counted instead: a stroke the drawing
// adds where Unifont draws nothing near, or one of Unifont's it leaves out with nothing drawn
// near instead (a stroke moved by a pixel is neither).
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "font_oracles.h"
#include "fonts/korean_font.h"
#include "screen/driver_calls.h"
#include "support/iconv_johab.h"
#include "support/machine.h"

namespace {

bool lit(const Picture& g, int y, int x) {
    return y >= 0 && y < 16 && x >= 0 && x < 16 && (g[size_t(y * 2 + x / 8)] >> (7 - x % 8)) & 1;
}

// The 8-connected runs of pixels lit in a and not in b that have no pixel of b left unlit in a
// among their eight neighbours.
int strokes_not_in(const Picture& a, const Picture& b) {
    bool extra[16][16] = {};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (!lit(a, y, x) || lit(b, y, x)) continue;
            bool moved = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) moved |= lit(b, y + dy, x + dx) && !lit(a, y + dy, x + dx);
            extra[y][x] = !moved;
        }
    int runs = 0;
    for (int y0 = 0; y0 < 16; ++y0)
        for (int x0 = 0; x0 < 16; ++x0) {
            if (!extra[y0][x0]) continue;
            ++runs;
            std::vector<std::pair<int, int>> todo{{y0, x0}};
            extra[y0][x0] = false;
            while (!todo.empty()) {
                auto [y, x] = todo.back();
                todo.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int ny = y + dy, nx = x + dx;
                        if (ny >= 0 && ny < 16 && nx >= 0 && nx < 16 && extra[ny][nx]) extra[ny][nx] = false, todo.push_back({ny, nx});
                    }
            }
        }
    return runs;
}

int strokes_astray(const Picture& drawn, const Picture& reference) {
    return strokes_not_in(drawn, reference) + strokes_not_in(reference, drawn);
}

uint16_t code_of(uint32_t unicode) {
    std::string j = utf8_to_johab(utf8_of(unicode));
    return uint16_t(uint8_t(j[0]) | uint8_t(j[1]) << 8);
}

// The syllables of KS X 1001 by iconv's EUC-KR table.
std::set<uint32_t> ks_syllables() {
    std::set<uint32_t> s;
    for (int row = 16; row <= 40; ++row)
        for (int col = 1; col <= 94; ++col)
            if (uint32_t u = ks_unicode(row, col); u >= 0xAC00 && u < 0xAC00 + 11172) s.insert(u);
    return s;
}

// Each Baekmuk font: its composed syllables lie no farther from Unifont's, in strokes astray a
// syllable on the mean, than bound times its own KS X 1001 syllables do (the two designs differ
// in any case: Baekmuk's 16-pixel syllables lie 4.5-6.2 strokes from Unifont's, the composed
// 1.1-1.35 times as far); and the syllables found broken before (뷁 꿿 쀍 쮄) within worst
// strokes each. Strokes are a coarse measure: a drawing that leaves a jamo out loses one run
// of Unifont's pixels, one that draws it a pixel or two away adds and loses several; the test
// below judges jamo by jamo.
// A fresh machine with the shipped font name loaded from a directory of its own.
int load_built_font(TempDir& dir, const char* name) {
    reset_machine();
    start_test_screen();
    drv_attribute = 0;
    dir.write(name, built_font(name));
    return load_korean_font(name);
}

TEST(BeyondKsX1001, ComposedSyllablesKeepTheStrokesOfUnifontsDrawings) {
    const std::set<uint32_t> ks = ks_syllables();
    ASSERT_EQ(ks.size(), 2350u);
    struct Case {
        const char* name;
        double bound;
        int worst;
        // The syllables of the pairs KS X 1001 never draws with a final, whose parts fontgen
        // squeezes from the pair's syllable without a final: at most this many strokes astray
        // on the mean, fewer than when they were the jamo pieces ORed (7.88, 5.92, 6.85 and
        // 6.37; drawn by analogy from other parts: 7.50, 5.42, 6.74 and 6.33). Gulim's went from
        // 5.28 to 5.53 when the parts took back strokes the reader's fit had left out (its own
        // KS X 1001 syllables 4.68 to 4.77, its finals lost beyond KS 21 to 4).
        double unserved_bound;
    } cases[] = {{"BATANG.KOR", 1.25, 11, 7.65}, {"GULIM.KOR", 1.25, 11, 5.65}, {"DOTUM.KOR", 1.25, 11, 6.35},
                 {"HEADLINE.KOR", 1.36, 11, 6.3}};
    // Pairs (initial, vowel) with a syllable with a final in KS X 1001.
    std::set<uint32_t> served;
    for (uint32_t u : ks)
        if ((u - 0xAC00) % 28) served.insert((u - 0xAC00) / 28);
    for (const Case& c : cases) {
        TempDir dir;
        ASSERT_EQ(load_built_font(dir, c.name), 1) << c.name;
        long own = 0, composed = 0, unserved = 0;
        int unserved_count = 0;
        for (uint32_t u = 0xAC00; u < 0xAC00 + 11172; ++u) {
            int astray = strokes_astray(draw_two_byte(code_of(u)), unifont().at(u).bits);
            (ks.count(u) ? own : composed) += astray;
            if (!ks.count(u) && !served.count((u - 0xAC00) / 28)) unserved += astray, unserved_count++;
        }
        EXPECT_EQ(unserved_count, 1962) << c.name;
        EXPECT_LE(double(unserved) / unserved_count, c.unserved_bound) << c.name;
        const double own_mean = double(own) / 2350, composed_mean = double(composed) / (11172 - 2350);
        std::printf("%s: strokes astray a syllable against Unifont: its KS X 1001 syllables %.2f, the composed %.2f, "
                    "those of pairs KS X 1001 never draws with a final %.2f\n",
                    c.name, own_mean, composed_mean, double(unserved) / unserved_count);
        EXPECT_LE(composed_mean, c.bound * own_mean) << c.name;
        for (const char* s : {"뷁", "꿿", "쀍", "쮄"}) {
            uint32_t u = uint32_t((s[0] & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F));
            int astray = strokes_astray(draw_two_byte(code_of(u)), unifont().at(u).bits);
            std::printf("  %s %d\n", s, astray);
            EXPECT_LE(astray, c.worst) << c.name << " " << s;
        }
    }
}

Picture and_of(const Picture& a, const Picture& b) {
    Picture r{};
    for (size_t k = 0; k < 32; ++k) r[k] = uint8_t(a[k] & b[k]);
    return r;
}

Picture without(const Picture& a, const Picture& b) {
    Picture r{};
    for (size_t k = 0; k < 32; ++k) r[k] = uint8_t(a[k] & ~b[k]);
    return r;
}

// A jamo of Unifont's drawing is kept when at least half its pixels have ink of the drawing
// within a pixel (Baekmuk places its strokes otherwise, but near); jamo of fewer than three
// pixels are not judged.
bool jamo_kept(const Picture& jamo, const Picture& drawn) {
    int all = 0, near = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (!lit(jamo, y, x)) continue;
            ++all;
            bool ink = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) ink |= lit(drawn, y + dy, x + dx);
            near += ink;
        }
    return all < 3 || 2 * near >= all;
}

// Unifont draws a syllable as its initial-plus-vowel part ORed with a final, so its jamo can
// be told apart: the part is what the syllables of the pair with a final all light, the vowel
// and final what those of every initial with them light; the initial is the rest of that, the
// final what the part does not light, the vowel what is left.
struct UnifontJamo {
    Picture initial, vowel, final;
};

UnifontJamo unifont_jamo(uint32_t u) {
    const int n = int(u - 0xAC00), i = n / 588, v = n / 28 % 21, f = n % 28;
    auto glyph = [](int a, int b, int c) { return unifont().at(uint32_t(0xAC00 + (a * 21 + b) * 28 + c)).bits; };
    Picture part, vowel_final;
    part.fill(0xFF);
    vowel_final.fill(0xFF);
    for (int c = 1; c < 28; ++c) part = and_of(part, glyph(i, v, c));
    for (int a = 0; a < 19; ++a) vowel_final = and_of(vowel_final, glyph(a, v, f));
    const Picture& whole = unifont().at(u).bits;
    UnifontJamo j;
    j.initial = without(whole, vowel_final);
    j.final = f ? without(whole, part) : Picture{};
    j.vowel = without(without(whole, j.initial), j.final);
    return j;
}

// Every jamo of Unifont's drawing of a composed syllable lies where the drawing has ink. Before,
// the parts of pairs KS X 1001 never draws with a final lost their initial (ㅃ over ㅘ ㅝ ㅞ
// ㅟ blank in Batang, Gulim and Dotum: 6.6, 8.6 and 9.2 % of those 1,962 syllables lost their
// initial), a syllable without a final that Baekmuk lacks was the jamo pieces ORed (쀄 had no
// ㅃ), and a final no syllable of the source takes in its set (ㅆ under ㅗ ㅛ ㅜ ㅠ ㅡ, ㄼ ㄽ ㄿ)
// was blank or dots (finals lost in 11.2 / 6.7 / 8.2 / 6.5 % of all 8,822).
TEST(BeyondKsX1001, ComposedSyllablesKeepEveryJamoOfUnifontsDrawings) {
    const std::set<uint32_t> ks = ks_syllables();
    std::set<uint32_t> served;
    for (uint32_t u : ks)
        if ((u - 0xAC00) % 28) served.insert((u - 0xAC00) / 28);
    struct Case {
        const char* name;
        double unserved_initials_lost, finals_lost;  // per cent, at most
    } cases[] = {{"BATANG.KOR", 0.5, 4.5}, {"GULIM.KOR", 0.5, 0.5}, {"DOTUM.KOR", 0.5, 2.0}, {"HEADLINE.KOR", 0.5, 0.5}};
    // Syllables whose jamo went missing before, in most of the fonts.
    struct Syllable {
        const char* text;
        bool initial, final;
    } syllables[] = {{"쀄", true, false}, {"뿨", true, false}, {"뽝", true, false}, {"읐", false, true}, {"좄", false, true}};
    for (const Case& c : cases) {
        TempDir dir;
        ASSERT_EQ(load_built_font(dir, c.name), 1) << c.name;
        int composed = 0, unserved = 0, initials_lost = 0, vowels_lost = 0, finals_lost = 0, unserved_initials_lost = 0;
        for (uint32_t u = 0xAC00; u < 0xAC00 + 11172; ++u) {
            if (ks.count(u)) continue;
            const Picture drawn = draw_two_byte(code_of(u));
            const UnifontJamo j = unifont_jamo(u);
            const bool pair_unserved = !served.count((u - 0xAC00) / 28);
            composed++;
            unserved += pair_unserved;
            if (!jamo_kept(j.initial, drawn)) initials_lost++, unserved_initials_lost += pair_unserved;
            vowels_lost += !jamo_kept(j.vowel, drawn);
            finals_lost += !jamo_kept(j.final, drawn);
        }
        std::printf("%s: of %d composed syllables, Unifont's initial lost in %d, vowel in %d, final in %d; of the %d of "
                    "pairs KS X 1001 never draws with a final, the initial lost in %d\n",
                    c.name, composed, initials_lost, vowels_lost, finals_lost, unserved, unserved_initials_lost);
        EXPECT_LE(100.0 * unserved_initials_lost / unserved, c.unserved_initials_lost) << c.name;
        EXPECT_LE(100.0 * finals_lost / composed, c.finals_lost) << c.name;
        for (const Syllable& s : syllables) {
            uint32_t u = uint32_t((s.text[0] & 0x0F) << 12 | (s.text[1] & 0x3F) << 6 | (s.text[2] & 0x3F));
            const Picture drawn = draw_two_byte(code_of(u));
            const UnifontJamo j = unifont_jamo(u);
            if (s.initial) {
                EXPECT_TRUE(jamo_kept(j.initial, drawn)) << c.name << " " << s.text << ": its initial";
            }
            if (s.final) {
                EXPECT_TRUE(jamo_kept(j.final, drawn)) << c.name << " " << s.text << ": its final";
            }
        }
    }
}

}  // namespace
