/*
 * Searches for a better assignment of vowels to final sets by steepest descent. FinalGroupings
 * expands into a full table, score_of builds and measures the fonts with it, and search_final_sets
 * takes the best single-vowel move until none improves the score. Fonts from incomplete sources
 * are costly to build and serve as a tie-break, so they are measured only for moves that tie on
 * the complete ones. Worker threads share the fonts, the moves and the current best score as
 * read-only data and write separate score entries.
 */
#include "final_set_search.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "fontformat/hangul_table.h"
#include "legibility.h"

namespace {

constexpr int NIEUN = 4;

// Fonts whose source draws every syllable decide first; those made from a source that lacks
// syllables (Baekmuk's 2,350) only break ties, since their composed syllables fit the form
// loosely anyway and their counts move a little with any change.
struct Score {
    long misread = 0, identical = 0, misread_partial = 0, wrong = 0;
    bool partial_known = false;
    // The figures are compared strictly in this order, so one misread syllable fewer outweighs any
    // number of identical ones. Equal scores are not better, which lets the search stop.
    bool better_than(const Score& o) const {
        if (misread != o.misread) return misread < o.misread;
        if (identical != o.identical) return identical > o.identical;
        if (misread_partial != o.misread_partial) return misread_partial < o.misread_partial;
        return wrong < o.wrong;
    }
    bool ties_on_whole_sources(const Score& o) const { return misread == o.misread && identical == o.identical; }
};

// The same sets go into building the pieces and into drawing them; using different tables would
// pair syllables with finals drawn for other vowels.
Legibility legibility_of(const SearchFont& f, const FinalSets& sets) {
    std::vector<uint8_t> bytes = build_korean_font(*f.source, f.form, sets);
    std::vector<uint8_t> table(HANGUL_TABLE_BYTES);
    hangul_table_of_font_file(bytes.data(), bytes.size(), table.data());
    return measure_legibility(drawn_syllables(table.data(), sets.data()), *f.source);
}

bool whole(const SearchFont& f) { return f.source->present_count() == SYLLABLES; }

Score score_of(const std::vector<SearchFont>& fonts, const FinalGroupings& g, bool partial) {
    FinalSets sets = g.table();
    Score s;
    s.partial_known = partial;
    for (const SearchFont& f : fonts) {
        if (!whole(f) && !partial) continue;
        Legibility l = legibility_of(f, sets);
        // Syllables the source itself draws alike cannot be told apart in any font built from it,
        // so they are taken off: 40 misread with 10 alike in the source count as 30.
        long misread = long(l.misread.size()) - l.drawn_alike_in_source;
        if (whole(f)) s.misread += misread, s.identical += l.identical;
        else s.misread_partial += misread;
        s.wrong += l.wrong_pixels;
    }
    return s;
}

std::string digits(const std::array<uint8_t, 22>& row) {
    std::string s;
    for (uint8_t v : row) s += char('0' + v);
    return s;
}

}  // namespace

// The grouping of all finals is read from ㄷ, one of the finals that group their vowels the
// common way; finals with a grouping of their own (other than ㄴ) keep it.
constexpr int COMMON = 7;

// A final follows the common grouping when its sets in base equal those of ㄷ for all 22 vowels;
// otherwise its entries stay as base has them. Entries lie at v * 28 + f, so vowel 3 with ㄴ is 3 *
// 28 + 4 = 88.
FinalSets FinalGroupings::table() const {
    FinalSets t = base;
    for (int f = 1; f < 28; ++f) {
        bool common = true;
        for (int v = 0; v < 22; ++v) common &= final_set_of(base, v, f) == final_set_of(base, v, COMMON);
        for (int v = 0; v < 22; ++v)
            if (f == NIEUN) t[size_t(v * 28 + f)] = nieun[size_t(v)];
            else if (common) t[size_t(v * 28 + f)] = all[size_t(v)];
    }
    return t;
}

// Reads the two groupings back out of a table and keeps the table as base, so table() on the
// result gives the same sets until a row is changed.
FinalGroupings FinalGroupings::of(const FinalSets& sets) {
    FinalGroupings g;
    g.base = sets;
    for (int v = 0; v < 22; ++v) {
        g.all[size_t(v)] = uint8_t(final_set_of(sets, v, COMMON));
        g.nieun[size_t(v)] = uint8_t(final_set_of(sets, v, NIEUN));
    }
    return g;
}

FinalGroupings search_final_sets(const std::vector<SearchFont>& fonts, FinalGroupings best, std::FILE* log) {
    Score best_score = score_of(fonts, best, true);
    std::fprintf(log, "start   all %s  nieun %s  misread %ld identical %ld, from partial sources misread %ld\n",
                 digits(best.all).c_str(), digits(best.nieun).c_str(), best_score.misread, best_score.identical,
                 best_score.misread_partial);
    std::fflush(log);
    // Half the hardware threads, at most 6: 8 give 4 workers. hardware_concurrency may return 0,
    // and the outer max then still leaves one.
    const unsigned threads = std::max(1u, std::min(6u, std::thread::hardware_concurrency() / 2));
    for (int step = 1;; ++step) {
        // Every move of one vowel (not the fill) to another set, in either grouping.
        std::vector<FinalGroupings> moves;
        for (int which = 0; which < 2; ++which)
            for (int v = 1; v < 22; ++v)
                for (uint8_t s = 0; s < 4; ++s) {
                    FinalGroupings g = best;
                    std::array<uint8_t, 22>& row = which ? g.nieun : g.all;
                    // Staying in the same set is no move. With sets 0-3 in both rows, a step
                    // weighs 2 x 21 x 3 = 126 moves.
                    if (row[size_t(v)] == s) continue;
                    row[size_t(v)] = s;
                    moves.push_back(g);
                }
        std::vector<Score> scores(moves.size());
        auto score_all = [&](bool partial) {
            // The shared counter hands each index to one worker, so no two write the same score.
            // Waiting with get also passes on an exception thrown in a worker.
            std::atomic<size_t> next{0};
            std::vector<std::future<void>> workers;
            for (unsigned t = 0; t < threads; ++t)
                workers.push_back(std::async(std::launch::async, [&] {
                    for (size_t k; (k = next++) < moves.size();)
                        if (!partial || scores[k].ties_on_whole_sources(best_score))
                            scores[k] = score_of(fonts, moves[k], partial);
                }));
            for (auto& w : workers) w.get();
        };
        // The first pass must finish before the second, which reads its scores to find the moves
        // that tie with the current best on the complete sources.
        score_all(false);
        score_all(true);
        // A move that ties on the whole sources without its partial figures cannot win.
        for (Score& sc : scores)
            if (!sc.partial_known) sc.misread_partial = best_score.misread_partial + 1;
        size_t pick = moves.size();
        // Compares with the best move found so far, or with the current grouping while there is
        // none. Among equal moves the earliest is kept.
        for (size_t k = 0; k < moves.size(); ++k)
            if (scores[k].better_than(pick < moves.size() ? scores[pick] : best_score)) pick = k;
        if (pick == moves.size()) break;
        best = moves[pick], best_score = scores[pick];
        std::fprintf(log, "step %2d all %s  nieun %s  misread %ld identical %ld, from partial sources misread %ld\n",
                     step, digits(best.all).c_str(), digits(best.nieun).c_str(), best_score.misread,
                     best_score.identical, best_score.misread_partial);
        std::fflush(log);
    }
    return best;
}
