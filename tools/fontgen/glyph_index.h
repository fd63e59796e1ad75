// The source glyphs of a font, indexed for the question the legibility measure asks over and
// over: which glyphs lie within r differing pixels of a drawing. Two glyphs differ in at least
// as many pixels as the lit pixels of each quarter of the cell differ in number, so the index
// files the glyphs by the lit pixels of their upper and lower halves and looks only at the
// files near the drawing's, and at quarters near its quarters.
#pragma once

#include <array>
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

    void add(int id, const Glyph16& glyph);

    // Every entry within r differing pixels of g, except the one named skip.
    std::vector<Near> within(const Glyph16& g, int r, int skip) const;
    // The nearest entry within r pixels of g (of equally near ones the lowest id), except
    // skip; id -1 when there is none.
    Near nearest_within(const Glyph16& g, int r, int skip) const;

    const Entry& entry(int index) const { return entries_[size_t(index)]; }
    size_t size() const { return entries_.size(); }

private:
    template <class Each>
    void visit(const Glyph16& g, int r, Each each) const;

    std::vector<Entry> entries_;
    // Entry numbers by the lit pixels of the upper half (0-128) and of the lower half.
    std::vector<std::vector<int>> files_ = std::vector<std::vector<int>>(129 * 129);
};

std::array<uint8_t, 4> quarter_pixels(const Glyph16& g);
