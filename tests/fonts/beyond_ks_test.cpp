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
// in any case: Baekmuk's 16-pixel syllables lie 4.5-6.2 strokes from Unifont's, the composed 1.1-1.4 times as far); and the
// syllables found broken before (뷁 꿿 쀍 쮄) within worst strokes each.
TEST(BeyondKsX1001, ComposedSyllablesKeepTheStrokesOfUnifontsDrawings) {
    const std::set<uint32_t> ks = ks_syllables();
    ASSERT_EQ(ks.size(), 2350u);
    struct Case {
        const char* name;
        double bound;
        int worst;
        // The syllables of the pairs KS X 1001 never draws with a final, whose parts fontgen
        // draws by analogy: at most this many strokes astray on the mean, fewer than when they
        // were the jamo pieces ORed (7.88, 5.92, 6.85 and 6.37).
        double unserved_bound;
    } cases[] = {{"BATANG.KOR", 1.35, 12, 7.7}, {"GULIM.KOR", 1.35, 12, 5.7}, {"DOTUM.KOR", 1.35, 12, 6.8},
                 {"HEADLINE.KOR", 1.45, 12, 6.35}};
    // Pairs (initial, vowel) with a syllable with a final in KS X 1001.
    std::set<uint32_t> served;
    for (uint32_t u : ks)
        if ((u - 0xAC00) % 28) served.insert((u - 0xAC00) / 28);
    for (const Case& c : cases) {
        reset_machine();
        start_test_screen();
        drv_attribute = 0;
        TempDir dir;
        dir.write(c.name, built_font(c.name));
        ASSERT_EQ(load_korean_font(c.name), 1) << c.name;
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

}  // namespace
