// The stroke a shared final takes over from some of its vowels, given back to their parts.
// A fixture after Baekmuk's ㄴ: ten pairs of a vertical vowel whose stem runs two rows lower
// over ㄴ than elsewhere, and three pairs of ㅜ, all with one ㄴ. Once the stem's foot lies in
// the final, the descent (one pixel of one piece at a time) keeps it there, where it stands
// beside ㅜ as a stray stem; moved as a block into the vertical vowel's parts it draws every
// syllable exactly.
#include <gtest/gtest.h>

#include "fontgen/final_strokes.h"

namespace {

void set(Glyph16& g, int y, int x) { g[size_t(y * 2 + x / 8)] |= uint8_t(0x80 >> (x % 8)); }
bool lit(const Glyph16& g, int y, int x) { return (g[size_t(y * 2 + x / 8)] >> (7 - x % 8)) & 1; }

struct Fixture {
    static constexpr int VERTICAL = 10, HORIZONTAL = 3, PARTS = VERTICAL + HORIZONTAL, FINAL = PARTS;
    std::vector<Glyph16> targets = std::vector<Glyph16>(PARTS);
    std::vector<Glyph16> pieces = std::vector<Glyph16>(PARTS + 1);
    std::vector<PieceUse> uses;

    Fixture() {
        Glyph16 nieun{};
        for (int y = 11; y <= 14; ++y) set(nieun, y, 2);
        for (int x = 2; x <= 12; ++x) set(nieun, 15, x);
        for (int p = 0; p < PARTS; ++p) {
            Glyph16 part{};
            set(part, 0, p);  // the initial: a dot of its own
            if (p < VERTICAL)
                for (int y = 2; y <= 8; ++y) set(part, y, 13);  // the stem as over the other finals
            else
                for (int x = 1; x <= 8; ++x) set(part, 8, x);  // ㅜ's bar
            Glyph16 target = part;
            for (size_t k = 0; k < 32; ++k) target[k] |= nieun[k];
            if (p < VERTICAL) set(target, 9, 13), set(target, 10, 13);  // the stem's foot over ㄴ
            targets[size_t(p)] = target;
            pieces[size_t(p)] = part;
        }
        // Where a descent fitted over more finals left the foot: in ㄴ, which the ten vertical
        // syllables need it in and the three of ㅜ outweighed.
        pieces[FINAL] = nieun;
        set(pieces[FINAL], 9, 13), set(pieces[FINAL], 10, 13);
        for (int p = 0; p < PARTS; ++p) uses.push_back({&targets[size_t(p)], {p, FINAL, -1}});
    }

    int wrong_pixels() const {
        int n = 0;
        for (const PieceUse& u : uses) n += differing_pixels(drawn_use(pieces, u), *u.target);
        return n;
    }
};

TEST(FinalStrokes, TheDescentLeavesAStemsFootInTheSharedFinal) {
    Fixture f;
    f.pieces = solve_pieces_for_reading(Fixture::PARTS + 1, f.uses, f.pieces);
    EXPECT_TRUE(lit(f.pieces[Fixture::FINAL], 9, 13) && lit(f.pieces[Fixture::FINAL], 10, 13))
        << "the fixture no longer shows what the block move is for";
    const Glyph16 under_u = drawn_use(f.pieces, f.uses[Fixture::VERTICAL]);
    EXPECT_TRUE(lit(under_u, 9, 13)) << "a stray stem beside ㅜ";
}

TEST(FinalStrokes, TheStemsFootMovesIntoItsVowelsPartsAndEverySyllableDrawsExactly) {
    Fixture f;
    f.pieces = solve_pieces_for_reading(Fixture::PARTS + 1, f.uses, f.pieces);
    const int before = f.wrong_pixels();
    give_final_strokes_to_parts(f.pieces, f.uses, Fixture::PARTS);
    EXPECT_FALSE(lit(f.pieces[Fixture::FINAL], 9, 13));
    EXPECT_FALSE(lit(f.pieces[Fixture::FINAL], 10, 13));
    for (int p = 0; p < Fixture::VERTICAL; ++p)
        EXPECT_TRUE(lit(f.pieces[size_t(p)], 9, 13) && lit(f.pieces[size_t(p)], 10, 13)) << "part " << p;
    for (const PieceUse& u : f.uses) EXPECT_EQ(drawn_use(f.pieces, u), *u.target);
    EXPECT_EQ(f.wrong_pixels(), 0);
    EXPECT_EQ(before, 2 * Fixture::HORIZONTAL);
}

// A stroke that no part could carry better stays in the final: here every vowel of the set
// draws it, so moving it would only put it in every part alike.
TEST(FinalStrokes, AStrokeEveryVowelDrawsOverTheFinalStaysInIt) {
    Fixture f;
    for (int p = Fixture::VERTICAL; p < Fixture::PARTS; ++p) set(f.targets[size_t(p)], 9, 13), set(f.targets[size_t(p)], 10, 13);
    f.pieces = solve_pieces_for_reading(Fixture::PARTS + 1, f.uses, f.pieces);
    const std::vector<Glyph16> settled = f.pieces;
    give_final_strokes_to_parts(f.pieces, f.uses, Fixture::PARTS);
    EXPECT_EQ(f.pieces, settled);
    EXPECT_EQ(f.wrong_pixels(), 0);
}

}  // namespace
