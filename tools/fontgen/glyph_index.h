// The source glyphs of a font, indexed for the question the legibility measure asks over and
// over: which glyphs lie within r differing pixels of a drawing.
//
// Two glyphs differ in at least as many pixels as the lit pixels of their rows differ in
// number, row by row, added up, and the same holds for their columns and for the halves of
// the cell. The index keeps the glyphs in the order of the lit pixels of their upper and then
// their lower half (and then of adding, which is also the order of the answers), looks only
// at the stretch of halves near the drawing's, and compares the pixels only of glyphs whose
// rows and columns allow a distance within r.
//
// The legibility pass asks about the drawing of the same syllable again and again while it
// changes it a few pixels at a time, so `within` keeps, for each syllable it was asked to skip
// (the drawing's own), the entries within a wider radius of the drawing it last looked
// through: a drawing fewer pixels away than that margin allows finds its answers among those
// (the distance between two drawings bounds how much nearer a glyph can be to one than to the
// other).
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "sources.h"

class GlyphIndex {
public:
    struct Entry {
        int id;
        Glyph16 glyph;
        std::array<uint8_t, 4> quarters;  // lit pixels of rows 0-3, 4-7, 8-11, 12-15
    };
    struct Near {
        int id, distance;
    };

    GlyphIndex() = default;
    GlyphIndex(const GlyphIndex& other) : entries_(other.entries_) {}
    GlyphIndex& operator=(const GlyphIndex& other);

    void add(int id, const Glyph16& glyph);

    // Every entry within r differing pixels of g, except the one named skip.
    std::vector<Near> within(const Glyph16& g, int r, int skip) const;
    // The nearest entry within r pixels of g (of equally near ones the lowest id), except
    // skip; id -1 when there is none.
    Near nearest_within(const Glyph16& g, int r, int skip) const;

    const Entry& entry(int index) const { return entries_[size_t(index)]; }
    size_t size() const { return entries_.size(); }

    // Lit pixels of the 16 rows, then of the 16 columns.
    using Profile = std::array<uint8_t, 32>;
    // A glyph's 256 pixels as four words, for counting differing pixels a word at a time.
    using Words = std::array<uint64_t, 4>;
    struct Found {
        uint32_t place;  // in answer order
        int distance;
    };

private:
    template <class Each>
    void visit(const Glyph16& g, int r, Each each) const;
    void build() const;

    std::vector<Entry> entries_;

    // Built at the first question after the last add: the entries in answer order, and
    // where each pair of counts of the halves starts among them.
    mutable std::vector<Profile> profiles_;
    mutable std::vector<Glyph16> glyphs_;
    mutable std::vector<Words> words_;  // glyphs_ again
    mutable std::vector<int> ids_;
    mutable std::vector<int> start_;  // upper * 129 + lower -> first place; 129 * 129 + 1 of them
    mutable std::atomic<bool> built_{false};
    mutable std::mutex building_;

    struct Neighbourhood {
        Glyph16 centre;
        int radius;
        std::vector<uint32_t> members;  // places of the entries within radius of centre
    };
    mutable std::unordered_map<int, Neighbourhood> neighbourhoods_;  // by the syllable skipped
    mutable size_t kept_members_ = 0;
    mutable std::mutex asking_;
};

std::array<uint8_t, 4> quarter_pixels(const Glyph16& g);
