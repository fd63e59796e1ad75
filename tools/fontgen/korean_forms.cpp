#include "korean_forms.h"

#include <cstring>

#include "driver/glyph_layout.h"
#include "fonts/korean_font.h"
#include "pieces.h"

namespace {

// Glyphs are written at byte offset glyph * 32.
void put(std::vector<uint8_t>& file, size_t glyph, const Glyph16& g) {
    std::memcpy(file.data() + glyph * 32, g.data(), 32);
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

PlainPieces solve_plain(const KoreanSource& src) {
    std::vector<PieceUse> uses;
    for (int i = 1; i < 20; ++i)
        for (int v = 1; v < 22; ++v)
            if (src.present[size_t(syllable_number(i, v, 0))])
                uses.push_back({&src.syllable[size_t(syllable_number(i, v, 0))],
                                {initial_set_for_vowel[v] * 20 + i, 100 + vowel_set_for_initial[i] * 22 + v, -1}});
    PlainPieces pieces{solve_pieces(100 + 2 * 22, uses)};
    move_shared_strokes_to_initials(pieces.p, 5, [](int v) { return int(initial_set_for_vowel[v]); }, 100);
    return pieces;
}

// Syllables with a final: the initial-plus-vowel part of each pair (i, v) and the finals of
// the sets the driver takes by vowel (final_set_of maps its set to a set of the file).
struct FinalPieces {
    std::vector<Glyph16> pair;    // (i - 1) * 21 + (v - 1)
    std::vector<Glyph16> finals;  // file set * 27 + f - 1
    std::vector<bool> served;     // pairs the source has a syllable with a final for
};

FinalPieces solve_pairs_and_finals(const KoreanSource& src, int final_sets, const int* final_set_of) {
    std::vector<PieceUse> uses;
    const int pairs = 19 * 21;
    for (int i = 1; i < 20; ++i)
        for (int v = 1; v < 22; ++v)
            for (int f = 1; f < 28; ++f)
                if (src.present[size_t(syllable_number(i, v, f))])
                    uses.push_back({&src.syllable[size_t(syllable_number(i, v, f))],
                                    {(i - 1) * 21 + (v - 1), pairs + final_set_of[final_set_for_vowel[v]] * 27 + f - 1, -1}});
    std::vector<Glyph16> all = solve_pieces(pairs + final_sets * 27, uses);
    std::vector<bool> served(pairs, false);
    for (const PieceUse& u : uses) served[size_t(u.piece[0])] = true;
    return {{all.begin(), all.begin() + pairs}, {all.begin() + pairs, all.end()}, served};
}

// The jamo-set forms: initial-plus-vowel parts taken apart again into initial and vowel
// pieces of the sets that serve syllables with a final, then all three refined together.
// initial_piece_set maps the five initial shapes to the file's sets 5-9 (8-set form: 5-7).
struct JamoSolution {
    PlainPieces plain;
    std::vector<Glyph16> pieces;  // initials, vowels and finals of syllables with a final
    int initial_sets_with_final, vowel_base, final_base;
};

JamoSolution solve_jamo(const KoreanSource& src, bool ten_sets) {
    static const int SAME_SET[4] = {0, 1, 2, 3};
    PlainPieces plain = solve_plain(src);
    FinalPieces fp = solve_pairs_and_finals(src, 4, SAME_SET);
    const int eight_set_of_shape[5] = {0, 1, 1, 2, 2};
    auto with_final_set = [&](int shape) { return ten_sets ? shape : eight_set_of_shape[shape]; };
    int initial_sets_with_final = ten_sets ? 5 : 3;
    int vowel_base = initial_sets_with_final * 20, final_base = vowel_base + 2 * 22;
    int count = final_base + 4 * 27;

    std::vector<Glyph16> start(static_cast<size_t>(count));
    std::vector<PieceUse> pair_uses;
    for (int i = 1; i < 20; ++i)
        for (int v = 1; v < 22; ++v)
            if (fp.served[size_t((i - 1) * 21 + v - 1)])
                pair_uses.push_back({&fp.pair[size_t((i - 1) * 21 + v - 1)],
                                 {with_final_set(initial_set_for_vowel[v]) * 20 + i,
                                  vowel_base + vowel_set_for_initial[i] * 22 + v, -1}});
    std::vector<Glyph16> iv = solve_pieces(final_base, pair_uses);
    std::copy(iv.begin(), iv.end(), start.begin());
    std::copy(fp.finals.begin(), fp.finals.end(), start.begin() + final_base);
    std::vector<PieceUse> uses;
    for (int i = 1; i < 20; ++i)
        for (int v = 1; v < 22; ++v)
            for (int f = 1; f < 28; ++f)
                if (src.present[size_t(syllable_number(i, v, f))])
                uses.push_back({&src.syllable[size_t(syllable_number(i, v, f))],
                                {with_final_set(initial_set_for_vowel[v]) * 20 + i,
                                 vowel_base + vowel_set_for_initial[i] * 22 + v,
                                 final_base + final_set_for_vowel[v] * 27 + f - 1}});
    std::vector<Glyph16> pieces = solve_pieces(count, uses, start, 10);
    move_shared_strokes_to_initials(pieces, initial_sets_with_final,
                                    [&](int v) { return with_final_set(initial_set_for_vowel[v]); }, vowel_base);
    return {plain, pieces, initial_sets_with_final, vowel_base, final_base};
}

std::vector<uint8_t> build_jamo(const KoreanSource& src, bool ten_sets) {
    JamoSolution sol = solve_jamo(src, ten_sets);
    const PlainPieces& plain = sol.plain;
    const std::vector<Glyph16>& pieces = sol.pieces;
    int initial_sets_with_final = sol.initial_sets_with_final, vowel_base = sol.vowel_base, final_base = sol.final_base;
    int initial_sets = 5 + initial_sets_with_final;
    std::vector<uint8_t> file(size_t(initial_sets * 20 + 4 * 22 + 4 * 28) * 32, 0);
    for (int set = 0; set < 5; ++set)
        for (int i = 1; i < 20; ++i) put(file, size_t(set * 20 + i), plain.initial(set, i));
    for (int set = 0; set < initial_sets_with_final; ++set)
        for (int i = 1; i < 20; ++i) put(file, size_t((5 + set) * 20 + i), pieces[size_t(set * 20 + i)]);
    size_t vowels = size_t(initial_sets * 20), finals = vowels + 4 * 22;
    for (int v = 1; v < 22; ++v)
        for (int set = 0; set < 2; ++set) {
            put(file, vowels + size_t(set * 22 + v), plain.vowel(set, v));
            put(file, vowels + size_t((set + 2) * 22 + v), pieces[size_t(vowel_base + set * 22 + v)]);
        }
    for (int set = 0; set < 4; ++set)
        for (int f = 1; f < 28; ++f)
            put(file, finals + size_t(set * 28 + f), pieces[size_t(final_base + set * 27 + f - 1)]);
    return file;
}

// The composed-glyph form: syllables without a final as they are, the initial-plus-vowel
// parts free, and two final sets: one for the horizontal vowels, one for the rest.
// The descent settles in a better place when it starts from the jamo pieces: each pair as its
// initial ORed with its vowel, the horizontal finals as they were and the other finals from
// whichever set of the three serves the most syllables best.
std::vector<uint8_t> build_glyph_table(const KoreanSource& src) {
    static const int TWO_SETS[4] = {0, 0, 0, 1};
    JamoSolution sol = solve_jamo(src, true);
    const int pairs = 19 * 21;
    std::vector<PieceUse> uses;
    for (int i = 1; i < 20; ++i)
        for (int v = 1; v < 22; ++v)
            for (int f = 1; f < 28; ++f)
                if (src.present[size_t(syllable_number(i, v, f))])
                uses.push_back({&src.syllable[size_t(syllable_number(i, v, f))],
                                {(i - 1) * 21 + (v - 1), pairs + TWO_SETS[final_set_for_vowel[v]] * 27 + f - 1, -1}});
    // Candidates are kept by the differing pixels they leave, the measure the descent lowers.
    std::vector<Glyph16> best;
    long best_wrong = -1;
    auto consider = [&](const std::vector<Glyph16>& pieces) {
        long wrong = 0;
        for (const PieceUse& u : uses) {
            Glyph16 g = pieces[size_t(u.piece[0])];
            for (size_t k = 0; k < 32; ++k) g[k] |= pieces[size_t(u.piece[1])][k];
            wrong += differing_pixels(g, *u.target);
        }
        if (best_wrong < 0 || wrong < best_wrong) best = pieces, best_wrong = wrong;
    };
    for (int shared_from = 0; shared_from < 3; ++shared_from) {
        std::vector<Glyph16> start(static_cast<size_t>(pairs + 2 * 27));
        for (int i = 1; i < 20; ++i)
            for (int v = 1; v < 22; ++v) {
                Glyph16& a = start[size_t((i - 1) * 21 + v - 1)];
                a = sol.pieces[size_t(initial_set_for_vowel[v] * 20 + i)];
                const Glyph16& b = sol.pieces[size_t(sol.vowel_base + vowel_set_for_initial[i] * 22 + v)];
                for (size_t k = 0; k < 32; ++k) a[k] |= b[k];
            }
        for (int f = 1; f < 28; ++f) {
            start[size_t(pairs + f - 1)] = sol.pieces[size_t(sol.final_base + shared_from * 27 + f - 1)];
            start[size_t(pairs + 27 + f - 1)] = sol.pieces[size_t(sol.final_base + 3 * 27 + f - 1)];
        }
        consider(solve_pieces(pairs + 2 * 27, uses, start));
    }
    // A source drawn syllable by syllable may fit the jamo pieces badly; then the common
    // parts are the better start (pairs it lacks still come from the jamo pieces).
    FinalPieces common = solve_pairs_and_finals(src, 2, TWO_SETS);
    std::vector<Glyph16> start = best;
    for (size_t p = 0; p < size_t(pairs); ++p)
        if (common.served[p]) start[p] = common.pair[p];
    std::copy(common.finals.begin(), common.finals.end(), start.begin() + pairs);
    consider(solve_pieces(pairs + 2 * 27, uses, start));
    FinalPieces fp{{best.begin(), best.begin() + pairs}, {best.begin() + pairs, best.end()}, {}};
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
            put(file, size_t(440 + (i - 1) * 22),
                whole_source ? sol.pieces[size_t(initial_set_for_vowel[9] * 20 + i)] : src.initial_alone[size_t(i)]);
        for (int v = 1; v < 22; ++v) {
            int n = syllable_number(i, v, 0);
            put(file, size_t(i * 22 + v), src.present[size_t(n)] ? src.syllable[size_t(n)] : sol.plain.composed(i, v));
            put(file, size_t(440 + (i - 1) * 22 + v), fp.pair[size_t((i - 1) * 21 + v - 1)]);
        }
    }
    for (int set = 0; set < 2; ++set)
        for (int f = 1; f < 28; ++f) put(file, size_t(858 + set * 27 + f - 1), fp.finals[size_t(set * 27 + f - 1)]);
    return file;
}

}  // namespace

int KoreanSource::present_count() const {
    int n = 0;
    for (bool p : present) n += p;
    return n;
}

std::vector<uint8_t> build_korean_font(const KoreanSource& source, KoreanForm form) {
    switch (form) {
    case KoreanForm::jamo_10_sets: return build_jamo(source, true);
    case KoreanForm::jamo_8_sets: return build_jamo(source, false);
    case KoreanForm::jamo_8_sets_long: {
        // The bytes past the first 11,520 are never read; they stay blank.
        std::vector<uint8_t> file = build_jamo(source, false);
        file.resize(JAMO_FONT_8_SETS_LONG, 0);
        return file;
    }
    case KoreanForm::glyph_table: return build_glyph_table(source);
    }
    return {};
}
