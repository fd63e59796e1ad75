// A stroke the source draws a row apart from syllable to syllable, drawn back into the pair.
// A fixture after Baekmuk Dotum's ㅏ: one initial-plus-vowel part serves six syllables, each
// with a final of its own; the stem is the same in all, the tick beside it lies in row 4 in
// two, row 5 in two and row 6 in two. No row has the votes of most of the syllables, so the
// reader's fit leaves the tick out of every one (한 read as 힌).
#include <gtest/gtest.h>

#include "fontgen/lost_strokes.h"

namespace {

void set(Glyph16& g, int y, int x) { g[size_t(y * 2 + x / 8)] |= uint8_t(0x80 >> (x % 8)); }
bool lit(const Glyph16& g, int y, int x) { return (g[size_t(y * 2 + x / 8)] >> (7 - x % 8)) & 1; }

struct Fixture {
    static constexpr int SYLLABLES = 6, PART = SYLLABLES;  // the finals first, held as they are
    std::vector<Glyph16> targets = std::vector<Glyph16>(SYLLABLES);
    std::vector<Glyph16> pieces = std::vector<Glyph16>(1 + SYLLABLES);
    std::vector<PieceUse> uses;

    Fixture() {
        for (int s = 0; s < SYLLABLES; ++s) {
            Glyph16 t{};
            for (int y = 0; y <= 10; ++y) set(t, y, 12);      // the stem
            for (int x = 2; x <= 8; ++x) set(t, 5, x);        // the initial
            for (int x = 13; x <= 15; ++x) set(t, 4 + s / 2, x);  // the tick
            Glyph16 final_glyph{};
            for (int x = 3; x <= 3 + s; ++x) set(final_glyph, 14, x);  // a final of its own
            for (size_t k = 0; k < 32; ++k) t[k] |= final_glyph[k];
            targets[size_t(s)] = t;
            pieces[size_t(s)] = final_glyph;
            uses.push_back({&targets[size_t(s)], {PART, s, -1}});
        }
        pieces = solve_pieces_for_reading(1 + SYLLABLES, uses, pieces, 30, SYLLABLES);
    }

    // Pixels of a tick in row y (columns 13-15).
    int tick_in(const Glyph16& g, int y) const { return int(lit(g, y, 13)) + int(lit(g, y, 14)) + int(lit(g, y, 15)); }
};

TEST(LostStrokes, TheReadersFitLeavesOutATickThatMovesByARow) {
    Fixture f;
    for (int y = 0; y < 16; ++y)
        for (int x = 13; x < 16; ++x) EXPECT_FALSE(lit(f.pieces[Fixture::PART], y, x)) << "the fixture no longer shows the fault";
    EXPECT_TRUE(lit(f.pieces[Fixture::PART], 0, 12) && lit(f.pieces[Fixture::PART], 10, 12)) << "the stem is kept";
}

// The pixel beside the stem stays out: the stem's ink beside it counts it as a stroke moved by
// a pixel, not lost (in Dotum 한's tick is drawn so, "#.##", and reads right).
TEST(LostStrokes, ATickIsDrawnBackInTheRowBetween) {
    Fixture f;
    const std::vector<Glyph16> finals(f.pieces.begin(), f.pieces.begin() + Fixture::SYLLABLES);
    restore_lost_strokes(f.pieces, f.uses, Fixture::PART, Fixture::PART + 1, 2);
    EXPECT_GE(f.tick_in(f.pieces[Fixture::PART], 5), 2) << "the tick in the middle row, a pixel from every syllable's";
    EXPECT_EQ(f.tick_in(f.pieces[Fixture::PART], 4) + f.tick_in(f.pieces[Fixture::PART], 6), 0) << "not drawn twice";
    EXPECT_TRUE(std::equal(finals.begin(), finals.end(), f.pieces.begin())) << "only the pieces asked for change";
    for (int y = 0; y <= 10; ++y) EXPECT_TRUE(lit(f.pieces[Fixture::PART], y, 12));
}

}  // namespace
