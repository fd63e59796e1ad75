#include "korean_forms.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <utility>

#include "fontformat/glyph_layout.h"
#include "fontformat/hangul_table.h"
#include "final_strokes.h"
#include "lost_strokes.h"
#include "frequent_syllables.h"
#include "legibility.h"
#include "legible_descent.h"
#include "pieces.h"
#include "platform/settings.h"
#include "squeezed_pairs.h"

namespace {

// Glyphs are written at byte offset glyph * 32.
void put(std::vector<uint8_t>& file, size_t glyph, const Glyph16& g) {
    std::memcpy(file.data() + glyph * GLYPH_BYTES, g.data(), GLYPH_BYTES);
}

// The whole font drawn from a file's bytes as the driver draws it, and measured.
Legibility legibility_of_file(const std::vector<uint8_t>& file, const KoreanSource& src, const FinalSets& sets) {
    std::vector<uint8_t> table(HANGUL_TABLE_BYTES);
    hangul_table_of_font_file(file.data(), file.size(), table.data());
    return measure_legibility(drawn_syllables(table.data(), sets.data()), src);
}

// A source fits the forms loosely when its plain pieces leave more than this many wrong
// pixels a syllable on the mean (measured: Unifont's fonts 0.2-2.4, Baekmuk's 6.7-17.5,
// Nanum Gothic and Un Dotum at 16 pixels 10-22): every syllable drawn in its own proportions.
constexpr double LOOSE_FIT_MEAN = 5.0;

// How a loose source is taken apart. Measured with a reader we did not write (Tesseract,
// scripts/reading-bench.py; share of our prose's syllables read right, the Baekmuk fonts,
// Nanum Gothic and Un Dotum): the repairs by differing pixels (hamming) draw strokes twice and
// clumps that the reader stumbles on (Baekmuk 85-88 %, the outline fonts 64-71 %), where the
// plain pieces read 87-97 %. In the composed-glyph form the plain pieces fitted once more by
// a reader's measure (reading: a pixel lit far from its syllable's ink costs more) read best
// (87-97 %, half a point over the plain pieces on the mean); in the jamo forms the plain
// pieces do (that fit loses up to three points there). The other ways stay to be weighed
// again (VEK_FONTGEN_LOOSE=plain|hamming|weighted|representative|reading|keeping).
enum class LooseWay { plain, hamming, stray_weighted, representative, reading_fit, stroke_keeping };

LooseWay loose_way(LooseWay best) {
    static const int way = setting_choice("fontgen", "VEK_FONTGEN_LOOSE",
                                          {{"plain", int(LooseWay::plain)},
                                           {"hamming", int(LooseWay::hamming)},
                                           {"weighted", int(LooseWay::stray_weighted)},
                                           {"representative", int(LooseWay::representative)},
                                           {"reading", int(LooseWay::reading_fit)},
                                           {"keeping", int(LooseWay::stroke_keeping)}},
                                          -1, "each form takes loose sources apart its own best way");
    return way < 0 ? best : LooseWay(way);
}

// What a pixel of a stroke the reader's fit left out of a pair costs, where one beside the
// drawing's ink costs 1 (lost_strokes.h). Measured with Tesseract (prose, Batang / Gulim /
// Dotum / Headline; 92.1 / 90.7 / 91.0 / 91.0 % without the pass): 2 reads 93.4 / 92.0 /
// 93.7 / 91.0, 3 92.9 / 91.9 / 93.8 / 91.2, 4 92.7 / 91.2 / 92.0 / 91.1; the finals taking
// the pass too (2) 93.3 / 91.3 / 94.3 / 91.0.
constexpr int LOST_STROKE_COST = 2;

// What a stray pixel costs beyond a wrong one in the stray-weighted repairs.
constexpr long STRAY_COST = 4;

bool better_legibility(const Legibility& a, const Legibility& b) {
    if (a.misread.size() != b.misread.size()) return a.misread.size() < b.misread.size();
    if (a.identical != b.identical) return a.identical > b.identical;
    return a.wrong_pixels < b.wrong_pixels;
}

// Syllables without a final: initial sets 0-4 by vowel, vowel sets 0-1 by initial. Pieces:
// initial (set, i) at set * 20 + i, vowel (set, v) at 100 + set * 22 + v.
struct PlainPieces {
    std::vector<Glyph16> p;
    const Glyph16& initial(int set, int i) const { return p[size_t(set * 20 + i)]; }
    const Glyph16& vowel(int set, int v) const { return p[size_t(100 + set * 22 + v)]; }
    Glyph16 composed(int i, int v) const {
        Glyph16 g = initial(initial_set_for_vowel[v], i);
        for (size_t k = 0; k < 32; ++k) g[k] |= vowel(vowel_set_for_initial[i], v)[k];
        return g;
    }
};

// Vowel set 0 (and 2 with a final) serves only ㄱ and ㅋ, so a stroke that every one of their
// initial-plus-vowel parts of an initial set shares may lie in the two initials or in all the
// vowels alike; the descent leaves it in the vowels, and then the vowels alone (row 0 of the
// blocks) show ㄱ's strokes while ㄱ alone is blank. Such strokes move to the initials, except
// where a vowel of the other set (drawn with the other seventeen initials, so free of any
// consonant) has them. Every initial-plus-vowel part stays exactly as it was.
// initial_set_of(v) is the piece set of the initials with vowel v; initials of set s lie at
// s * 20 + i, vowels with ㄱ and ㅋ at vowel_base + v, the others at vowel_base + 22 + v.
template <class InitialSetOf>
void move_shared_strokes_to_initials(std::vector<Glyph16>& pieces, int initial_sets, InitialSetOf initial_set_of,
                                     int vowel_base) {
    for (int set = 0; set < initial_sets; ++set) {
        Glyph16 shared, vowel_strokes{};
        shared.fill(0xFF);
        bool any = false;
        for (int v = 1; v < 22; ++v) {
            if (initial_set_of(v) != set) continue;
            const Glyph16& vowel = pieces[size_t(vowel_base + v)];
            for (size_t k = 0; k < 32; ++k) vowel_strokes[k] |= pieces[size_t(vowel_base + 22 + v)][k];
            for (int i = 1; i < 20; ++i) {
                if (vowel_set_for_initial[i] != 0) continue;
                const Glyph16& initial = pieces[size_t(set * 20 + i)];
                for (size_t k = 0; k < 32; ++k) shared[k] &= uint8_t(initial[k] | vowel[k]);
                any = true;
            }
        }
        if (!any) continue;
        for (size_t k = 0; k < 32; ++k) shared[k] = uint8_t(shared[k] & ~vowel_strokes[k]);
        for (int i = 1; i < 20; ++i)
            if (vowel_set_for_initial[i] == 0)
                for (size_t k = 0; k < 32; ++k) pieces[size_t(set * 20 + i)][k] |= shared[k];
        for (int v = 1; v < 22; ++v)
            if (initial_set_of(v) == set)
                for (size_t k = 0; k < 32; ++k) pieces[size_t(vowel_base + v)][k] &= uint8_t(~shared[k]);
    }
}

// A stroke that all 27 finals of a set share (the bar of the vowels it serves, where they
// draw it at one height whatever the final) belongs to the vowels: it moves from the finals
// into every piece that carries the vowels of that set with a final. Every syllable redraws
// as before, and a final drawn without a vowel (the clusters ㄳ … ㅄ alone) shows no bar.
// That holds only where the same vowels take the set for every final. file_set(v, f) is the
// set of the file vowel v takes for final f, final_piece(s, f) the piece of a final and
// vowel_pieces(v) the pieces that carry vowel v with a final.
template <class FileSet, class FinalPiece, class VowelPieces>
void move_shared_final_strokes_to_vowels(std::vector<Glyph16>& pieces, int final_sets, FileSet file_set,
                                         FinalPiece final_piece, VowelPieces vowel_pieces) {
    for (int s = 0; s < final_sets; ++s) {
        bool same_vowels = true;
        for (int v = 1; v < 22; ++v)
            for (int f = 2; f < 28; ++f) same_vowels &= (file_set(v, f) == s) == (file_set(v, 1) == s);
        if (!same_vowels) continue;
        Glyph16 shared;
        shared.fill(0xFF);
        for (int f = 1; f < 28; ++f)
            for (size_t k = 0; k < 32; ++k) shared[k] &= pieces[size_t(final_piece(s, f))][k];
        if (shared == Glyph16{}) continue;
        for (int v = 1; v < 22; ++v)
            if (file_set(v, 1) == s)
                for (int p : vowel_pieces(v))
                    for (size_t k = 0; k < 32; ++k) pieces[size_t(p)][k] |= shared[k];
        for (int f = 1; f < 28; ++f)
            for (size_t k = 0; k < 32; ++k) pieces[size_t(final_piece(s, f))][k] &= uint8_t(~shared[k]);
    }
}

PlainPieces solve_plain(const KoreanSource& src) {
    std::vector<PieceUse> uses;
    for (int i = 1; i < 20; ++i)
        for (int v = 1; v < 22; ++v)
            if (src.present[size_t(syllable_number(i, v, 0))])
                uses.push_back({&src.syllable[size_t(syllable_number(i, v, 0))],
                                {initial_set_for_vowel[v] * 20 + i, 100 + vowel_set_for_initial[i] * 22 + v, -1},
                                syllable_number(i, v, 0)});
    PlainPieces pieces{solve_pieces(100 + 2 * 22, uses)};
    move_shared_strokes_to_initials(pieces.p, 5, [](int v) { return int(initial_set_for_vowel[v]); }, 100);
    return pieces;
}

// Syllables with a final: the initial-plus-vowel part of each pair (i, v) and the finals of
// the sets the driver takes by vowel (file_set_of maps its set to a set of the file).
struct FinalPieces {
    std::vector<Glyph16> pair;    // (i - 1) * 21 + (v - 1)
    std::vector<Glyph16> finals;  // file set * 27 + f - 1
    std::vector<bool> served;     // pairs the source has a syllable with a final for
};

FinalPieces solve_pairs_and_finals(const KoreanSource& src, const FinalSets& sets, int file_sets,
                                   const int* file_set_of) {
    std::vector<PieceUse> uses;
    const int pairs = 19 * 21;
    for (int i = 1; i < 20; ++i)
        for (int v = 1; v < 22; ++v)
            for (int f = 1; f < 28; ++f)
                if (src.present[size_t(syllable_number(i, v, f))])
                    uses.push_back({&src.syllable[size_t(syllable_number(i, v, f))],
                                    {(i - 1) * 21 + (v - 1), pairs + file_set_of[final_set_of(sets, v, f)] * 27 + f - 1, -1},
                                    syllable_number(i, v, f)});
    std::vector<Glyph16> all = solve_pieces(pairs + file_sets * 27, uses);
    std::vector<bool> served(pairs, false);
    for (const PieceUse& u : uses) served[size_t(u.piece[0])] = true;
    return {{all.begin(), all.begin() + pairs}, {all.begin() + pairs, all.end()}, served};
}

// The jamo-set forms: initial-plus-vowel parts taken apart again into initial and vowel
// pieces of the sets that serve syllables with a final, then all three refined together, then
// refined for legibility.
struct JamoSolution {
    PlainPieces plain;
    std::vector<Glyph16> pieces;  // initials, vowels and finals of syllables with a final
    bool ten_sets;
    int initial_sets_with_final, vowel_base, final_base;
    // The piece set of the initials with a final for vowel v.
    int with_final_set(int v) const {
        static const int EIGHT_SET_OF_SHAPE[5] = {0, 1, 1, 2, 2};
        int shape = initial_set_for_vowel[v];
        return ten_sets ? shape : EIGHT_SET_OF_SHAPE[shape];
    }
};

std::vector<uint8_t> jamo_file(const JamoSolution& sol) {
    const PlainPieces& plain = sol.plain;
    const std::vector<Glyph16>& pieces = sol.pieces;
    int initial_sets = 5 + sol.initial_sets_with_final;
    std::vector<uint8_t> file(size_t(uint32_t(initial_sets) * INITIAL_SET_GLYPHS + 4 * VOWEL_SET_GLYPHS + 4 * FINAL_SET_GLYPHS) * GLYPH_BYTES, 0);
    for (int set = 0; set < 5; ++set)
        for (int i = 1; i < 20; ++i) put(file, size_t(set * 20 + i), plain.initial(set, i));
    for (int set = 0; set < sol.initial_sets_with_final; ++set)
        for (int i = 1; i < 20; ++i) put(file, size_t((5 + set) * 20 + i), pieces[size_t(set * 20 + i)]);
    size_t vowels = size_t(initial_sets * 20), finals = vowels + 4 * 22;
    for (int v = 1; v < 22; ++v)
        for (int set = 0; set < 2; ++set) {
            put(file, vowels + size_t(set * 22 + v), plain.vowel(set, v));
            put(file, vowels + size_t((set + 2) * 22 + v), pieces[size_t(sol.vowel_base + set * 22 + v)]);
        }
    for (int set = 0; set < 4; ++set)
        for (int f = 1; f < 28; ++f)
            put(file, finals + size_t(set * 28 + f), pieces[size_t(sol.final_base + set * 27 + f - 1)]);
    return file;
}

JamoSolution solve_jamo(const KoreanSource& src, bool ten_sets, const FinalSets& sets, bool legible) {
    static const int SAME_SET[4] = {0, 1, 2, 3};
    JamoSolution sol{solve_plain(src), {}, ten_sets, ten_sets ? 5 : 3, 0, 0};
    FinalPieces fp = solve_pairs_and_finals(src, sets, 4, SAME_SET);
    sol.vowel_base = sol.initial_sets_with_final * 20;
    sol.final_base = sol.vowel_base + 2 * 22;
    int count = sol.final_base + 4 * 27;

    std::vector<Glyph16> start(static_cast<size_t>(count));
    std::vector<PieceUse> pair_uses;
    for (int i = 1; i < 20; ++i)
        for (int v = 1; v < 22; ++v)
            if (fp.served[size_t((i - 1) * 21 + v - 1)])
                pair_uses.push_back({&fp.pair[size_t((i - 1) * 21 + v - 1)],
                                     {sol.with_final_set(v) * 20 + i, sol.vowel_base + vowel_set_for_initial[i] * 22 + v, -1}});
    std::vector<Glyph16> iv = solve_pieces(sol.final_base, pair_uses);
    std::copy(iv.begin(), iv.end(), start.begin());
    std::copy(fp.finals.begin(), fp.finals.end(), start.begin() + sol.final_base);
    std::vector<PieceUse> uses;
    for (int i = 1; i < 20; ++i)
        for (int v = 1; v < 22; ++v)
            for (int f = 1; f < 28; ++f)
                if (src.present[size_t(syllable_number(i, v, f))])
                    uses.push_back({&src.syllable[size_t(syllable_number(i, v, f))],
                                    {sol.with_final_set(v) * 20 + i, sol.vowel_base + vowel_set_for_initial[i] * 22 + v,
                                     sol.final_base + final_set_of(sets, v, f) * 27 + f - 1},
                                    syllable_number(i, v, f)});
    sol.pieces = solve_pieces(count, uses, start, 10);
    if (!ten_sets && legible) {
        // The 8-set form's initials with a final serve two shapes each: ㅗ ㅛ ㅡ with ㅜ ㅠ,
        // and the compounds with ㅗ with those with ㅜ. For the compounds the source draws them
        // in different places, and the descent settles on the place of ㅘ ㅙ ㅚ ㅢ, the
        // majority; there a consonant runs into the bar of ㅝ ㅞ ㅟ, and with a final ㄴ over
        // ㅝ reads as ㄷ, ㄹ as ㅂ (some 250 to 350 syllables misread in the three styles).
        // The place of ㅝ ㅞ ㅟ, higher in the cell, leaves every initial a consonant that
        // reads as itself over either kind: the initials are the 10-set pieces of the shapes
        // of ㅗ and of ㅝ, the vowels and finals settle to them, and the legibility pass
        // starts from there (no syllable misread in any of the three styles).
        JamoSolution ten = solve_jamo(src, true, sets, false);
        const int shape_of_set[3] = {0, 1, 4};
        for (int set = 0; set < 3; ++set)
            for (int i = 1; i < 20; ++i) sol.pieces[size_t(set * 20 + i)] = ten.pieces[size_t(shape_of_set[set] * 20 + i)];
        std::copy(ten.pieces.begin() + ten.vowel_base, ten.pieces.end(), sol.pieces.begin() + sol.vowel_base);
        sol.pieces = solve_pieces(count, uses, sol.pieces, 10, sol.vowel_base);
    }
    const bool loose = legible && legibility_of_file(jamo_file(sol), src, sets).mean() > LOOSE_FIT_MEAN;
    const LooseWay way = loose ? loose_way(LooseWay::plain) : LooseWay::hamming;
    if (way == LooseWay::reading_fit) sol.pieces = solve_pieces_for_reading(count, uses, sol.pieces, 10);
    if (legible && (way == LooseWay::hamming || way == LooseWay::stray_weighted || way == LooseWay::stroke_keeping)) {
        const bool keep_strokes = way == LooseWay::stroke_keeping;
        const long stray_cost = way == LooseWay::stray_weighted ? STRAY_COST : 0;
        // The repairs are greedy and where they end depends on what breaking an identical
        // syllable is taken to cost; of a few such costs the most legible outcome is kept
        // (fewest misread, then most identical, then fewest wrong pixels).
        // Measured when the final sets were last chosen: with one cost alone the slanted 8-set
        // font kept 83 to 108 syllables misread; one of the three leaves every style legible.
        const long costs[] = {5, 4, 6};
        std::vector<std::future<std::pair<std::vector<Glyph16>, Legibility>>> tries;
        for (long broken_cost : costs)
            tries.push_back(std::async(std::launch::async, [&, broken_cost] {
                JamoSolution tried = sol;
                tried.pieces = legible_descent(sol.pieces, uses, src, 1e18, broken_cost, 0, stray_cost, keep_strokes);
                return std::pair{tried.pieces, legibility_of_file(jamo_file(tried), src, sets)};
            }));
        std::vector<Glyph16> best;
        Legibility best_legibility;
        for (auto& t : tries) {
            auto [pieces, l] = t.get();
            if (best.empty() || better_legibility(l, best_legibility)) best = pieces, best_legibility = l;
        }
        sol.pieces = best;
    }
    move_shared_strokes_to_initials(sol.pieces, sol.initial_sets_with_final,
                                    [&](int v) { return sol.with_final_set(v); }, sol.vowel_base);
    move_shared_final_strokes_to_vowels(
        sol.pieces, 4, [&](int v, int f) { return final_set_of(sets, v, f); },
        [&](int s, int f) { return sol.final_base + s * 27 + f - 1; },
        [&](int v) { return std::vector<int>{sol.vowel_base + v, sol.vowel_base + 22 + v}; });
    return sol;
}

// The composed-glyph form: syllables without a final as they are, the initial-plus-vowel
// parts free, and two final sets: the file's second serves the vowels of the driver's set 3,
// its first the rest. Its pieces: the pairs at (i - 1) * 21 + (v - 1), then the two sets of 27
// finals.
constexpr int PAIRS = 19 * 21;

Glyph16 whole_syllable(const KoreanSource& src, const PlainPieces& plain, int i, int v);

std::vector<uint8_t> glyph_table_file(const KoreanSource& src, const JamoSolution& jamo, const std::vector<Glyph16>& pieces) {
    std::vector<uint8_t> file(GLYPH_TABLE_FONT, 0);
    const bool whole_source = src.present_count() == SYLLABLES;
    for (int v = 1; v < 22; ++v) put(file, size_t(v), src.vowel_alone[size_t(v)]);
    for (int i = 1; i < 20; ++i) {
        put(file, size_t(i * 22), src.initial_alone[size_t(i)]);
        // An initial with a final but no vowel: the initial as it stands over a horizontal
        // vowel, whose final set the driver takes then (from a source that lacks syllables
        // the pieces keep vowel strokes, so there the lone initial). The row of ㅇ also serves
        // as block 2 row 0, so its first glyph is the fill under every lone final (ㄳ) and
        // stays blank.
        if (i != 12)
            put(file, size_t(COMPOSED_BLOCK2_GLYPH + uint32_t(i - 1) * 22),
                whole_source ? jamo.pieces[size_t(jamo.with_final_set(9) * 20 + i)] : src.initial_alone[size_t(i)]);
        for (int v = 1; v < 22; ++v) {
            put(file, size_t(i * 22 + v), whole_syllable(src, jamo.plain, i, v));
            put(file, size_t(COMPOSED_BLOCK2_GLYPH + uint32_t((i - 1) * 22 + v)), pieces[size_t((i - 1) * 21 + v - 1)]);
        }
    }
    for (int set = 0; set < 2; ++set)
        for (int f = 1; f < 28; ++f)
            put(file, size_t(COMPOSED_FIRST_FINALS_GLYPH + uint32_t(set) * TABLE_FINAL_SET_GLYPHS + uint32_t(f - 1)),
                pieces[size_t(PAIRS + set * 27 + f - 1)]);
    return file;
}

// Each pair's initial-plus-vowel part taken whole from one of its syllables (the final's
// pixels taken out), the one that leaves the pair's syllables fewest wrong pixels with the
// finals as they are, so that the part keeps the strokes a real syllable draws rather than
// what the descent averages over all of them; then the finals settle to these parts.
std::vector<Glyph16> representative_pairs(const std::vector<PieceUse>& uses, std::vector<Glyph16> pieces) {
    std::vector<std::vector<const PieceUse*>> of_pair(PAIRS);
    for (const PieceUse& u : uses) of_pair[size_t(u.piece[0])].push_back(&u);
    for (size_t p = 0; p < size_t(PAIRS); ++p) {
        if (of_pair[p].empty()) continue;
        long best_error = -1;
        Glyph16 best_part = pieces[p];
        for (const PieceUse* from : of_pair[p]) {
            Glyph16 part = *from->target;
            const Glyph16& fin = pieces[size_t(from->piece[1])];
            for (size_t k = 0; k < 32; ++k) part[k] = uint8_t(part[k] & ~fin[k]);
            long error = 0;
            for (const PieceUse* u : of_pair[p]) {
                Glyph16 g = part;
                const Glyph16& f = pieces[size_t(u->piece[1])];
                for (size_t k = 0; k < 32; ++k) g[k] |= f[k];
                error += differing_pixels(g, *u->target);
            }
            if (best_error < 0 || error < best_error) best_error = error, best_part = part;
        }
        pieces[p] = best_part;
    }
    return solve_pieces(int(pieces.size()), uses, pieces, 10, PAIRS);
}

// glyph(a, b) is the glyph of initial a over vowel b, where has(a, b). Drawn by analogy from
// three real glyphs: another initial j over the same vowel v and both initials over a vowel w
// of the same initial shape (with nearby_shapes, of a nearby shape where i has none of v's),
// glyph(i, v) being glyph(j, v) with what j draws over w and i does not taken out, and what i
// draws over w and j does not put in. Of the (j, w) where v and w differ least under j, up to
// three vote on each pixel (one alone carries over more of one syllable's quirks).
template <class GlyphOf, class Has>
std::optional<Glyph16> glyph_by_analogy(GlyphOf glyph, Has has, int i, int v, bool nearby_shapes) {
    // The shape an initial takes over a vowel of each shape when it has none of that shape:
    // over ㅗ ㅛ ㅡ as over ㅘ ㅙ ㅚ ㅢ and the other way round, over ㅜ ㅠ as over ㅝ ㅞ ㅟ
    // and the other way round.
    static const int NEARBY_SHAPE[5] = {0, 3, 4, 1, 2};
    struct Choice {
        int distance, j, w;
    };
    std::vector<Choice> choices;
    for (int round = 0; round < (nearby_shapes ? 2 : 1) && choices.empty(); ++round) {
        const int shape = round ? NEARBY_SHAPE[initial_set_for_vowel[v]] : int(initial_set_for_vowel[v]);
        for (int w = 1; w < 22; ++w) {
            if (w == v || initial_set_for_vowel[w] != shape || !has(i, w)) continue;
            for (int j = 1; j < 20; ++j)
                if (j != i && has(j, v) && has(j, w)) choices.push_back({differing_pixels(glyph(j, v), glyph(j, w)), j, w});
        }
    }
    if (choices.empty()) return std::nullopt;
    std::stable_sort(choices.begin(), choices.end(), [](const Choice& x, const Choice& y) { return x.distance < y.distance; });
    const size_t voters = std::min(choices.size(), size_t(3));
    std::array<int, 256> votes{};
    for (size_t c = 0; c < voters; ++c) {
        const Glyph16 &jv = glyph(choices[c].j, v), &jw = glyph(choices[c].j, choices[c].w), &iw = glyph(i, choices[c].w);
        for (size_t k = 0; k < 32; ++k) {
            const uint8_t g = uint8_t((jv[k] & ~(jw[k] & ~iw[k])) | (iw[k] & ~jw[k]));
            for (int bit = 0; bit < 8; ++bit) votes[k * 8 + size_t(bit)] += (g >> (7 - bit)) & 1;
        }
    }
    Glyph16 out{};
    for (size_t k = 0; k < 32; ++k)
        for (int bit = 0; bit < 8; ++bit)
            if (2 * votes[k * 8 + size_t(bit)] > int(voters)) out[k] |= uint8_t(0x80 >> bit);
    return out;
}

// A syllable without a final: the source's own glyph, or for one it lacks a glyph by analogy
// from those it has. The initial and vowel pieces ORed lose strokes where the source draws a
// jamo in different places from syllable to syllable (Gulim's ㄲ over ㅒ came out blank, and
// Baekmuk's ㅃ over ㅝ ㅞ ㅟ, which no syllable of it has, was blank in every font).
Glyph16 whole_syllable(const KoreanSource& src, const PlainPieces& plain, int i, int v) {
    auto has = [&](int a, int b) { return bool(src.present[size_t(syllable_number(a, b, 0))]); };
    if (has(i, v)) return src.syllable[size_t(syllable_number(i, v, 0))];
    auto glyph = [&](int a, int b) -> const Glyph16& { return src.syllable[size_t(syllable_number(a, b, 0))]; };
    if (std::optional<Glyph16> g = glyph_by_analogy(glyph, has, i, v, true)) return *g;
    return plain.composed(i, v);
}

// A pair the source never draws with a final (Baekmuk's 2,350 syllables have none of ㅍ with
// ㅙ, of ㄸ with ㅒ, of ㅂ with ㅞ …, 71 pairs) has no syllable to fit its part to. Its part
// is the pair's syllable without a final squeezed into the room a part has over a final, the
// squeeze learned for each vowel from the pairs the source draws both ways (squeezed_pairs.h):
// the whole glyph keeps the initial's strokes, where parts drawn by analogy from other parts
// (the jamo pieces before them) carried over the donors' quirks and, for a vowel KS X 1001
// draws with a final over few initials (ㅒ ㅞ ㅢ ㅖ ㅙ), lost the initial outright (Batang's
// 뷁 had no ㅂ, ㅃ over ㅞ was blank in all four fonts). Measured against Unifont's drawings,
// jamo by jamo (a jamo of Unifont's syllable is lost when less than half its pixels have ink
// of the drawing within a pixel), over the 1,962 syllables of these pairs, Batang / Gulim /
// Dotum / Headline: initials lost 6.6 / 8.6 / 9.2 / 0.1 % before, 0.1 / 0.0 / 0.1 / 0.0 %
// after. Parts that syllables of the source use are never touched, so those syllables draw as
// before. A vowel with no pair drawn both ways (none in Baekmuk) takes the analogy from parts.
void draw_unserved_pairs(std::vector<Glyph16>& pieces, const std::vector<PieceUse>& uses, const KoreanSource& src,
                         const PlainPieces& plain) {
    std::vector<bool> served(PAIRS, false);
    for (const PieceUse& u : uses) served[size_t(u.piece[0])] = true;
    auto part = [&](int a, int b) -> const Glyph16& { return pieces[size_t((a - 1) * 21 + b - 1)]; };
    auto has = [&](int a, int b) { return bool(served[size_t((a - 1) * 21 + b - 1)]); };
    std::vector<Glyph16> drawn = pieces;
    Glyph16 finals{};
    for (size_t f = 0; f < 2 * 27; ++f)
        for (size_t k = 0; k < 32; ++k) finals[k] |= pieces[size_t(PAIRS) + f][k];
    for (int v = 1; v < 22; ++v) {
        std::vector<std::pair<const Glyph16*, const Glyph16*>> examples;
        Glyph16 parts_of_vowel{};
        for (int j = 1; j < 20; ++j)
            if (has(j, v) && src.present[size_t(syllable_number(j, v, 0))]) {
                examples.push_back({&src.syllable[size_t(syllable_number(j, v, 0))], &part(j, v)});
                for (size_t k = 0; k < 32; ++k) parts_of_vowel[k] |= part(j, v)[k];
            }
        const Squeeze squeeze = learn_squeeze(examples);
        for (int i = 1; i < 20; ++i) {
            if (has(i, v)) continue;
            Glyph16& p = drawn[size_t((i - 1) * 21 + v - 1)];
            if (!examples.empty()) {
                p = squeezed(whole_syllable(src, plain, i, v), squeeze);
                // A stroke the whole glyph draws low (the long stems of ㅞ, a bar Headline
                // draws thick) stays off where a final may lie unless some real part of the
                // vowel lights it there.
                for (size_t k = 0; k < 32; ++k) p[k] = uint8_t(p[k] & ~(finals[k] & ~parts_of_vowel[k]));
            }
            else if (std::optional<Glyph16> guess = glyph_by_analogy(part, has, i, v, false))
                p = *guess;
        }
    }
    pieces = drawn;
}

// A final of one of the file's two sets that no syllable of the source takes (Baekmuk has ㅆ
// under none of the vowels of the second set, ㄼ ㄽ neither, ㄿ under none of the first) is
// fitted to nothing and comes out blank or as a few dots, under every syllable composed with
// it. It is drawn as that final of the other set instead, moved by the offset that brings the
// finals both sets have nearest one another.
void draw_unserved_finals(std::vector<Glyph16>& pieces, const std::vector<PieceUse>& uses) {
    std::array<int, 2 * 27> served{};
    for (const PieceUse& u : uses) served[size_t(u.piece[1] - PAIRS)]++;
    auto final_piece = [&](int set, int f) -> Glyph16& { return pieces[size_t(PAIRS + set * 27 + f)]; };
    auto moved = [](const Glyph16& g, int dx, int dy) {
        Glyph16 out{};
        for (int y = 0; y < 16; ++y) {
            const int from = y - dy;
            if (from < 0 || from > 15) continue;
            int row = g[size_t(2 * from)] << 8 | g[size_t(2 * from + 1)];
            row = dx >= 0 ? row >> dx : row << -dx;
            out[size_t(2 * y)] = uint8_t(row >> 8), out[size_t(2 * y + 1)] = uint8_t(row);
        }
        return out;
    };
    for (int set = 0; set < 2; ++set) {
        const int other = 1 - set;
        // Finals well served in both sets say where this set draws them against the other.
        constexpr int WELL_SERVED = 5;
        int best_dx = 0, best_dy = 0;
        long best_error = -1;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                long error = 0;
                for (int f = 0; f < 27; ++f)
                    if (served[size_t(set * 27 + f)] >= WELL_SERVED && served[size_t(other * 27 + f)] >= WELL_SERVED)
                        error += differing_pixels(moved(final_piece(other, f), dx, dy), final_piece(set, f));
                if (best_error < 0 || error < best_error) best_error = error, best_dx = dx, best_dy = dy;
            }
        for (int f = 0; f < 27; ++f)
            if (!served[size_t(set * 27 + f)] && served[size_t(other * 27 + f)])
                final_piece(set, f) = moved(final_piece(other, f), best_dx, best_dy);
    }
}

// The strokes a font adds and loses (legibility.h) over the syllables seen most often in
// prose, those a reader meets in every line.
long frequent_strokes_astray(const std::vector<uint8_t>& file, const KoreanSource& src, const FinalSets& sets) {
    std::vector<uint8_t> table(HANGUL_TABLE_BYTES);
    hangul_table_of_font_file(file.data(), file.size(), table.data());
    const std::vector<Glyph16> drawn = drawn_syllables(table.data(), sets.data());
    long n = 0;
    for (int s : frequent_syllables())
        n += stray_strokes(drawn[size_t(s)], src.syllable[size_t(s)]) + stray_strokes(src.syllable[size_t(s)], drawn[size_t(s)]);
    return n;
}

// The pieces with each initial-plus-ㅜ part's bar (its fullest row) drawn on the row below as
// well. Unifont lowers that bar by a row over ㄴ, and the ㄴ final that ㅜ shares with ㅓ ㅕ ㅟ ㅣ
// cannot carry it without a stray bar in 인 신 전 년; drawn high only, 군 lies nearer 굳 by pixel
// count than itself and the repairs break the bar into dots (Tesseract then read the words of
// reading-nieun.txt 73.9 %, Unifont 91.2 %). With both rows every ㅜ syllable with a final
// draws a bar a row thick and the ㄴ final stays as drawn.
std::vector<Glyph16> with_u_bar_on_both_rows(std::vector<Glyph16> pieces) {
    const int u = 14;  // ㅜ
    for (int i = 1; i < 20; ++i) {
        Glyph16& g = pieces[size_t((i - 1) * 21 + u - 1)];
        int bar = -1, widest = 0;
        for (int r = 0; r < 15; ++r) {
            int n = std::popcount(unsigned(g[size_t(2 * r)]) << 8 | g[size_t(2 * r + 1)]);
            if (n > widest) widest = n, bar = r;
        }
        if (bar < 0) continue;
        g[size_t(2 * bar + 2)] |= g[size_t(2 * bar)];
        g[size_t(2 * bar + 3)] |= g[size_t(2 * bar + 1)];
    }
    return pieces;
}

// The repairs for a whole source that fits the form closely (Unifont). By the count of
// differing pixels a final drawn for several placements must carry strokes of some of its
// vowels (ㄴ the bar that Unifont lowers over it under ㅝ ㅞ ㅠ), and every syllable of its set
// shows them: 한 read as 판 in all six readings of Tesseract, 는 as 눈 in a third. So the
// syllables seen most often in prose keep their strokes (a repair may move a stroke of theirs
// by a pixel, not add one nor take one away; those misread before any repair excepted), the
// repairs start from the pieces fitted by a reader's measure, and the initial-plus-vowel
// parts take repairs that break identical syllables as the finals do; where that leaves
// syllables misread, repairs without the bound follow. The strays then lie in rarer
// syllables. The repairs are greedy, so a few tries (how many frequent syllables keep their
// strokes, what breaking an identical syllable costs, and the way of before) run side by
// side; the one kept is the most legible, then the one with the fewest strokes added and lost
// over the 200 frequent syllables (of six outcomes this ranked them as Tesseract's readings
// of our prose did, but for two that read within half a point), then the one with most
// identical. Measured (prose, the mean of six
// readings; Unifont 93.8 %): the way of before (plain pieces, parts kept whole) 89.9 % with
// 9,690 syllables identical; from the reader-fitted pieces with breakable parts: 91.9 %
// (9,715); with the 40 most frequent syllables keeping their strokes 93.5 % (7,991); the same
// from pieces whose ㅜ parts draw their bar on both rows (with_u_bar_on_both_rows) 93.7 %
// (8,003), and the words full of ㅜ over ㄴ 92.3 % where the try without them read 73.9 %.
std::vector<Glyph16> legible_from_reading_fit(const KoreanSource& src, const JamoSolution& jamo,
                                              const std::vector<PieceUse>& uses, const std::vector<Glyph16>& plain,
                                              const FinalSets& sets) {
    const std::vector<Glyph16> start = solve_pieces_for_reading(PAIRS + 2 * 27, uses, plain);
    const std::vector<Glyph16> thick_u_start = with_u_bar_on_both_rows(start);
    struct Try {
        size_t frequent;
        long broken_cost;
        bool thick_u = false;  // from thick_u_start
    };
    // frequent 0: none keeps its strokes. The sixth is the way the font was made before (from
    // the plain pieces, the initial-plus-vowel parts taking no repair that breaks an identical
    // syllable), so that no try here leaves it less legible than that. From thick_u_start only
    // with 40 kept: with 100 it drew 7,577 identical, with 20 it read the ㄴ words no better.
    const Try tries[] = {{100, 4}, {40, 4}, {20, 4}, {0, 3}, {0, 4}, {0, -1}, {40, 4, true}};
    struct Outcome {
        std::vector<Glyph16> pieces;
        Legibility legibility;
        long frequent_astray = 0;
    };
    std::vector<bool> misread_at_start(SYLLABLES, false);
    for (const Misreading& m : legibility_of_file(glyph_table_file(src, jamo, start), src, sets).misread)
        misread_at_start[size_t(m.syllable)] = true;
    std::vector<std::future<Outcome>> running;
    for (const Try& t : tries)
        running.push_back(std::async(std::launch::async, [&, t] {
            std::vector<bool> kept(SYLLABLES, false);
            const std::vector<int>& frequent = frequent_syllables();
            for (size_t k = 0; k < std::min(t.frequent, frequent.size()); ++k)
                kept[size_t(frequent[k])] = !misread_at_start[size_t(frequent[k])];
            Outcome o;
            o.pieces = t.broken_cost < 0 ? legible_descent(plain, uses, src, 1e18, 4, PAIRS)
                                         : legible_descent(t.thick_u ? thick_u_start : start, uses, src, 1e18,
                                                           t.broken_cost, 0, 0, false, kept);
            std::vector<uint8_t> file = glyph_table_file(src, jamo, o.pieces);
            o.legibility = legibility_of_file(file, src, sets);
            if (!o.legibility.misread.empty() && t.frequent) {
                o.pieces = legible_descent(o.pieces, uses, src, 1e18, t.broken_cost);
                file = glyph_table_file(src, jamo, o.pieces);
                o.legibility = legibility_of_file(file, src, sets);
            }
            o.frequent_astray = frequent_strokes_astray(file, src, sets);
            return o;
        }));
    Outcome best;
    bool have = false;
    for (auto& r : running) {
        Outcome o = r.get();
        const Legibility &a = o.legibility, &b = best.legibility;
        const bool better = !have || a.misread.size() < b.misread.size() ||
                            (a.misread.size() == b.misread.size() &&
                             (o.frequent_astray < best.frequent_astray ||
                              (o.frequent_astray == best.frequent_astray && better_legibility(a, b))));
        if (better) best = std::move(o), have = true;
    }
    return best.pieces;
}

// The descent settles in a better place when it starts from the jamo pieces: each pair as its
// initial ORed with its vowel, the horizontal finals as they were and the other finals from
// whichever set of the three serves the most syllables best.
std::vector<uint8_t> build_glyph_table(const KoreanSource& src, const FinalSets& sets, bool legible) {
    const int two_sets[4] = {0, 0, 0, 1};
    JamoSolution jamo = solve_jamo(src, true, sets, false);
    std::vector<PieceUse> uses;
    for (int i = 1; i < 20; ++i)
        for (int v = 1; v < 22; ++v)
            for (int f = 1; f < 28; ++f)
                if (src.present[size_t(syllable_number(i, v, f))])
                    uses.push_back({&src.syllable[size_t(syllable_number(i, v, f))],
                                    {(i - 1) * 21 + (v - 1), PAIRS + two_sets[final_set_of(sets, v, f)] * 27 + f - 1, -1},
                                    syllable_number(i, v, f)});
    // Unifont's ㅅ under the horizontal vowels reads right with the ㅅ of ㅐ ㅒ ㅔ ㅖ that shares
    // its final set here, not the other way round; fitted with them, the final settles on the
    // majority's place and both differ. So those syllables stay out of the fit (the legibility
    // pass still weighs them).
    std::vector<PieceUse> fitted;
    const bool whole_source = src.present_count() == SYLLABLES;
    for (const PieceUse& u : uses) {
        int v = u.syllable / 28 % 21 + 1, f = u.syllable % 28;
        bool horizontal = v == 9 || v == 13 || v == 14 || v == 18 || v == 19;
        if (!(whole_source && f == 19 && horizontal)) fitted.push_back(u);
    }
    auto measure = [&](const std::vector<Glyph16>& pieces) {
        return legibility_of_file(glyph_table_file(src, jamo, pieces), src, sets);
    };
    std::vector<Glyph16> best;
    Legibility best_legibility;
    auto consider = [&](const std::vector<Glyph16>& pieces) {
        Legibility l = measure(pieces);
        if (best.empty() || more_legible(l, best_legibility)) best = pieces, best_legibility = l;
    };
    for (int shared_from = 0; shared_from < 3; ++shared_from) {
        std::vector<Glyph16> start(static_cast<size_t>(PAIRS + 2 * 27));
        for (int i = 1; i < 20; ++i)
            for (int v = 1; v < 22; ++v) {
                Glyph16& a = start[size_t((i - 1) * 21 + v - 1)];
                a = jamo.pieces[size_t(jamo.with_final_set(v) * 20 + i)];
                const Glyph16& b = jamo.pieces[size_t(jamo.vowel_base + vowel_set_for_initial[i] * 22 + v)];
                for (size_t k = 0; k < 32; ++k) a[k] |= b[k];
            }
        for (int f = 1; f < 28; ++f) {
            start[size_t(PAIRS + f - 1)] = jamo.pieces[size_t(jamo.final_base + shared_from * 27 + f - 1)];
            start[size_t(PAIRS + 27 + f - 1)] = jamo.pieces[size_t(jamo.final_base + 3 * 27 + f - 1)];
        }
        consider(solve_pieces(PAIRS + 2 * 27, fitted, start));
    }
    // A source drawn syllable by syllable may fit the jamo pieces badly; then the common
    // parts are the better start (pairs it lacks still come from the jamo pieces).
    FinalPieces common = solve_pairs_and_finals(src, sets, 2, two_sets);
    std::vector<Glyph16> start = best;
    for (size_t p = 0; p < size_t(PAIRS); ++p)
        if (common.served[p]) start[p] = common.pair[p];
    std::copy(common.finals.begin(), common.finals.end(), start.begin() + PAIRS);
    consider(solve_pieces(PAIRS + 2 * 27, fitted, start));
    // A loose source (Baekmuk's 2,350 syllables drawn one by one, an outline font) lies 7-25
    // pixels from its drawings, and the repairs that would bring them all nearer to their own
    // glyphs than to any other are strokes drawn a second time a pixel or two from the first,
    // in every syllable the piece serves; the count finds them legible, a reader sees stray
    // dots and clumps. Its plain pieces are fitted once more by the reader's measure instead,
    // and the foot of a stem that a shared final took over goes back to its vowel's parts
    // (final_strokes.h; prose read by Tesseract, Batang / Gulim / Dotum / Headline: 92.3 /
    // 90.4 / 92.0 / 87.3 % before, 92.1 / 90.7 / 91.0 / 91.0 after).
    // (Repairs by differing pixels, VEK_FONTGEN_LOOSE=hamming, were made there only where they
    // cost no more than they gained.)
    const bool loose = legible && best_legibility.mean() > LOOSE_FIT_MEAN;
    const LooseWay way = loose ? loose_way(LooseWay::reading_fit) : LooseWay::hamming;
    if (way == LooseWay::representative) best = representative_pairs(uses, best);
    if (way == LooseWay::reading_fit) {
        best = solve_pieces_for_reading(PAIRS + 2 * 27, uses, best);
        give_final_strokes_to_parts(best, uses, PAIRS);
        best = solve_pieces_for_reading(PAIRS + 2 * 27, uses, best);
        restore_lost_strokes(best, uses, 0, PAIRS, LOST_STROKE_COST);
        // ㅜ's and ㅠ's bar, which Baekmuk draws a row lower over some finals than over
        // others, whole in one row, the finals then settling to the parts (lost_strokes.h).
        // Tesseract, Batang / Gulim / Dotum / Headline, lines of 23, 30 and 37: prose 93.4 /
        // 92.0 / 93.7 / 91.0 before, 93.8 / 93.0 / 93.8 / 91.0 after; the words of ㅜ over ㄴ
        // 90.1 / 90.0 / 86.5 / 89.8 before, 89.2 / 90.0 / 89.5 / 90.6 after (in lines of 26
        // and 33 89.3 / 84.0 / 86.9 / 89.2 to 91.0 / 84.0 / 89.2 / 89.5). Without the finals
        // settling again the prose read 93.6 / 92.0 / 93.9 / 91.0.
        std::vector<int> bar_parts;
        for (int i = 1; i < 20; ++i)
            for (int v : {14, 18}) bar_parts.push_back((i - 1) * 21 + v - 1);
        restore_moved_bars(best, uses, bar_parts);
        best = solve_pieces_for_reading(PAIRS + 2 * 27, uses, best, 30, PAIRS);
    }
    if (legible && !loose && whole_source)
        best = legible_from_reading_fit(src, jamo, uses, best, sets);
    // A loose source takes repairs only when VEK_FONTGEN_LOOSE asks. From a whole one (an
    // outline font) the initial-plus-vowel parts then take no repair that breaks an identical
    // syllable (the way the Unifont font was repaired before); for one that lacks syllables
    // (Baekmuk) every piece does, each repair no dearer than the badness it removes.
    else if (legible && (way == LooseWay::hamming || way == LooseWay::stray_weighted || way == LooseWay::stroke_keeping))
        best = legible_descent(best, uses, src, way == LooseWay::hamming && !whole_source ? 1.0 : 1e18, 4,
                               whole_source ? PAIRS : 0, way == LooseWay::stray_weighted ? STRAY_COST : 0,
                               way == LooseWay::stroke_keeping);
    if (!whole_source && way == LooseWay::reading_fit) {
        draw_unserved_finals(best, uses);
        draw_unserved_pairs(best, uses, src, jamo.plain);
    }
    move_shared_final_strokes_to_vowels(
        best, 2, [&](int v, int f) { return two_sets[final_set_of(sets, v, f)]; },
        [](int s, int f) { return PAIRS + s * 27 + f - 1; },
        [](int v) {
            std::vector<int> pairs;
            for (int i = 1; i < 20; ++i) pairs.push_back((i - 1) * 21 + v - 1);
            return pairs;
        });
    return glyph_table_file(src, jamo, best);
}

}  // namespace

int KoreanSource::present_count() const {
    int n = 0;
    for (bool p : present) n += p;
    return n;
}

FinalSets driver_final_sets() { return final_set_table; }

std::vector<uint8_t> build_korean_font(const KoreanSource& source, KoreanForm form) {
    return build_korean_font(source, form, driver_final_sets());
}

std::vector<uint8_t> build_korean_font(const KoreanSource& source, KoreanForm form, const FinalSets& sets,
                                       bool legible) {
    switch (form) {
    case KoreanForm::jamo_10_sets: return jamo_file(solve_jamo(source, true, sets, legible));
    case KoreanForm::jamo_8_sets: return jamo_file(solve_jamo(source, false, sets, legible));
    case KoreanForm::jamo_8_sets_long: {
        // The bytes past the first 11,520 are never read; they stay blank.
        std::vector<uint8_t> file = jamo_file(solve_jamo(source, false, sets, legible));
        file.resize(JAMO_FONT_8_SETS_LONG, 0);
        return file;
    }
    case KoreanForm::glyph_table: return build_glyph_table(source, sets, legible);
    }
    return {};
}
