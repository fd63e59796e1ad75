#include "legible_descent.h"

#include <algorithm>
#include <array>
#include <climits>
#include <set>

#include "glyph_index.h"
#include "legibility.h"

namespace {

// Rivals of a use are the candidates within RIVAL_RADIUS pixels beyond its own distance when
// they were gathered. A changed pixel moves every distance by one, so while fewer than half
// the radius of pixels have changed no other candidate can have come as near as the drawing's
// own source glyph; the rivals are gathered again before that.
constexpr int RIVAL_RADIUS = 8;
constexpr int REGATHER_AFTER_FLIPS = RIVAL_RADIUS / 2 - 1;


struct UseState {
    Glyph16 drawn{};
    int own = 0, badness = 0, flips = 0;
    int nearest = INT_MAX;  // the distance of the nearest rival
    std::vector<GlyphIndex::Near> rivals;  // id: the rival's syllable
    // The rivals within one pixel of the nearest, the only ones a single pixel can make the
    // nearest, kept beside the rest of the state (close_count -1: more than there is room for).
    std::array<GlyphIndex::Near, 6> close{};
    int close_count = 0;
};

void update_badness(UseState& s) {
    s.nearest = INT_MAX;
    for (const GlyphIndex::Near& r : s.rivals) s.nearest = std::min(s.nearest, r.distance);
    s.badness = s.nearest == INT_MAX ? 0 : std::max(0, s.own - s.nearest + 1);
    s.close_count = 0;
    for (size_t k = 0; k < s.rivals.size() && s.close_count >= 0; ++k)
        if (s.rivals[k].distance <= s.nearest + 1) {
            if (s.close_count == int(s.close.size())) s.close_count = -1;
            else s.close[size_t(s.close_count++)] = s.rivals[k];
        }
}

// A change of one pixel (byte k, bit) in up to three pieces.
struct Move {
    int piece[3] = {-1, -1, -1};
    size_t k = 0;
    uint8_t bit = 0;
};

struct Effect {
    long badness = 0, pixels = 0, broken = 0, newly_broken = 0;
    long cost(long broken_cost) const { return pixels + broken_cost * broken; }
    long gain() const { return -badness; }
    bool better_than_nothing(long broken_cost) const { return badness < 0 || (badness == 0 && cost(broken_cost) < 0); }
};

class Descent {
public:
    Descent(std::vector<Glyph16> pieces, const std::vector<PieceUse>& uses, const KoreanSource& source, long broken_cost,
            int breakable_from, long stray_cost, bool keep_strokes, std::vector<bool> strokes_kept)
        : broken_cost_(broken_cost), breakable_from_(breakable_from), stray_cost_(stray_cost), keep_strokes_(keep_strokes),
          strokes_kept_(std::move(strokes_kept)), pieces_(std::move(pieces)), uses_(uses), source_(source), uses_of_(pieces_.size()), state_(uses.size()),
          mark_(uses.size(), 0) {
        for (int n = 0; n < SYLLABLES; ++n)
            if (source.present[size_t(n)]) index_.add(n, source.syllable[size_t(n)]);
        if (stray_cost_) {
            far_.resize(uses_.size());
            for (size_t u = 0; u < uses_.size(); ++u) far_[u] = far_from(*uses_[u].target);
        }
        for (size_t u = 0; u < uses_.size(); ++u) {
            for (int p : uses_[u].piece)
                if (p >= 0) uses_of_[size_t(p)].push_back(u);
            gather(u);
        }
    }

    // Repairs misread syllables, cheapest repair first, none dearer than max_price wrong
    // pixels for each pixel of badness it removes. A move's worth is looked at again before it
    // is made, since the moves made before change it.
    void repair(double max_price) {
        // A move waits with what it last cost for each pixel of badness it removes.
        struct Entry {
            double price;
            Move move;
        };
        auto later = [](const Entry& a, const Entry& b) { return a.price > b.price; };
        std::vector<Entry> heap;
        // Moves wait once, however many syllables ask for them.
        std::set<std::array<int, 5>> waiting;
        auto key = [](const Move& m) {
            return std::array<int, 5>{m.piece[0], m.piece[1], m.piece[2], int(m.k), int(m.bit)};
        };
        auto offer = [&](size_t u) {
            std::vector<Move> moves;
            add_repairs(u, moves);
            for (const Move& m : moves) {
                if (!waiting.insert(key(m)).second) continue;
                Effect e = evaluate(m);
                if (e.gain() <= 0 || !allowed(m, e)) continue;
                heap.push_back({double(e.cost(broken_cost_)) / double(e.gain()), m});
                std::push_heap(heap.begin(), heap.end(), later);
            }
        };
        for (size_t u = 0; u < uses_.size(); ++u)
            if (state_[u].badness > 0) offer(u);
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), later);
            Entry top = heap.back();
            heap.pop_back();
            Effect e = evaluate(top.move);
            if (e.gain() <= 0 || !allowed(top.move, e)) {
                waiting.erase(key(top.move));
                continue;
            }
            double price = double(e.cost(broken_cost_)) / double(e.gain());
            if (price > max_price || changes_kept_strokes(top.move)) {
                waiting.erase(key(top.move));
                continue;
            }
            if (!heap.empty() && price > heap.front().price + 1e-9) {
                top.price = price;
                heap.push_back(top);
                std::push_heap(heap.begin(), heap.end(), later);
                continue;
            }
            std::vector<std::pair<size_t, int>> before;
            for_each_touched(top.move, [&](size_t u) { before.push_back({u, state_[u].badness}); });
            apply(top.move);
            waiting.erase(key(top.move));
            // Syllables the move made misread get their repairs offered; those misread
            // before still have theirs waiting.
            for (const auto& [u, badness] : before)
                if (badness == 0 && state_[u].badness > 0) offer(u);
        }
    }

    // Single-pixel flips that leave fewer wrong pixels (a broken syllable counting extra) and
    // let no syllable come nearer to being misread; true when something changed. What a flip
    // costs in pixels is counted for all the pixels of a piece at once; only the flips that
    // would pay are then weighed in full, legibility included.
    bool polish() {
        bool changed = false;
        for (size_t p = 0; p < pieces_.size(); ++p) {
            if (uses_of_[p].empty()) continue;
            long cost[256] = {};
            for (size_t u : uses_of_[p]) {
                Glyph16 others = others_of(u, p);
                const UseState& s = state_[u];
                const Glyph16& t = *uses_[u].target;
                for (size_t k = 0; k < 32; ++k) {
                    uint8_t free = uint8_t(~others[k]);
                    if (!free) continue;
                    uint8_t right = uint8_t(~(s.drawn[k] ^ t[k]));
                    uint8_t far = stray_cost_ ? far_[u][k] : 0;
                    for (int b = 0; b < 8; ++b) {
                        if (!((free >> b) & 1)) continue;
                        bool was_right = (right >> b) & 1;
                        long c = was_right ? 1 : -1;
                        if ((far >> b) & 1) c += was_right ? stray_cost_ : -stray_cost_;
                        if (s.own == 0) c += broken_cost_;
                        else if (s.own == 1 && !was_right) c -= broken_cost_;
                        cost[k * 8 + size_t(b)] += c;
                    }
                }
            }
            for (size_t k = 0; k < 32; ++k)
                for (int b = 0; b < 8; ++b) {
                    if (cost[k * 8 + size_t(b)] >= 0) continue;
                    Move m;
                    m.piece[0] = int(p), m.k = k, m.bit = uint8_t(1 << b);
                    Effect e = evaluate(m);
                    if (e.badness <= 0 && e.better_than_nothing(broken_cost_) && !changes_kept_strokes(m))
                        apply(m), changed = true;
                }
        }
        return changed;
    }

    long total_badness() const {
        long n = 0;
        for (const UseState& s : state_) n += s.badness;
        return n;
    }
    const std::vector<Glyph16>& pieces() const { return pieces_; }

private:
    // Pieces numbered below breakable_from_ take only repairs that leave every identical
    // syllable identical.
    bool allowed(const Move& m, const Effect& e) const {
        if (!e.newly_broken) return true;
        for (int p : m.piece)
            if (p >= 0 && p < breakable_from_) return false;
        return true;
    }

    // Whether the move adds a stroke to a syllable it changes whose strokes are kept, or takes
    // one away.
    bool changes_kept_strokes(const Move& m) {
        if (!keep_strokes_ && strokes_kept_.empty()) return false;
        bool changes = false;
        for_each_touched(m, [&](size_t u) {
            if (changes || !(keep_strokes_ || strokes_kept_[size_t(uses_[u].syllable)])) return;
            const Glyph16& before = state_[u].drawn;
            if (lit_after(m, u) == bool(before[m.k] & m.bit)) return;
            Glyph16 after = before;
            after[m.k] = uint8_t(after[m.k] ^ m.bit);
            const Glyph16& t = *uses_[u].target;
            changes = stray_strokes(after, t) > stray_strokes(before, t) || stray_strokes(t, after) > stray_strokes(t, before);
        });
        return changes;
    }

    Glyph16 others_of(size_t u, size_t p) const {
        Glyph16 others{};
        for (int q : uses_[u].piece)
            if (q >= 0 && size_t(q) != p)
                for (size_t k = 0; k < 32; ++k) others[k] |= pieces_[size_t(q)][k];
        return others;
    }

    void gather(size_t u) {
        UseState& s = state_[u];
        s.drawn = drawn_use(pieces_, uses_[u]);
        s.own = differing_pixels(s.drawn, *uses_[u].target);
        s.flips = 0;
        s.rivals = index_.within(s.drawn, s.own + RIVAL_RADIUS, uses_[u].syllable);
        update_badness(s);
    }

    const Glyph16& rival_glyph(const GlyphIndex::Near& r) const { return source_.syllable[size_t(r.id)]; }

    void add_repairs(size_t u, std::vector<Move>& moves) const {
        const UseState& s = state_[u];
        const Glyph16& own = *uses_[u].target;
        for (const GlyphIndex::Near& r : s.rivals) {
            if (r.distance != s.nearest) continue;
            const Glyph16& rival = rival_glyph(r);
            for (size_t k = 0; k < 32; ++k) {
                uint8_t wrong = uint8_t((s.drawn[k] ^ own[k]) & ~(rival[k] ^ s.drawn[k]));
                for (int b = 0; b < 8; ++b) {
                    uint8_t bit = uint8_t(1 << b);
                    if (!(wrong & bit)) continue;
                    if (own[k] & bit) {
                        for (int p : uses_[u].piece)
                            if (p >= 0) {
                                Move m;
                                m.piece[0] = p, m.k = k, m.bit = bit;
                                moves.push_back(m);
                            }
                    } else {
                        Move m;
                        int n = 0;
                        for (int p : uses_[u].piece)
                            if (p >= 0 && (pieces_[size_t(p)][k] & bit)) m.piece[n++] = p;
                        m.k = k, m.bit = bit;
                        moves.push_back(m);
                    }
                }
            }
        }
    }

    // The uses a move touches, each once.
    template <class Each>
    void for_each_touched(const Move& m, Each each) {
        ++stamp_;
        for (int p : m.piece)
            if (p >= 0)
                for (size_t u : uses_of_[size_t(p)])
                    if (mark_[u] != stamp_) mark_[u] = stamp_, each(u);
    }

    bool lit_after(const Move& m, size_t u) const {
        bool lit = false;
        for (int q : uses_[u].piece) {
            if (q < 0) continue;
            bool on = pieces_[size_t(q)][m.k] & m.bit;
            for (int p : m.piece)
                if (p == q) on = !on;
            lit |= on;
        }
        return lit;
    }

    Effect evaluate(const Move& m) {
        Effect e;
        for_each_touched(m, [&](size_t u) {
            const UseState& s = state_[u];
            bool was = s.drawn[m.k] & m.bit;
            if (lit_after(m, u) == was) return;
            bool target_lit = (*uses_[u].target)[m.k] & m.bit;
            int own = s.own + (target_lit == was ? 1 : -1);
            e.pixels += own - s.own;
            if (stray_cost_ && (far_[u][m.k] & m.bit)) e.pixels += was ? -stray_cost_ : stray_cost_;
            e.broken += (own != 0) - (s.own != 0);
            e.newly_broken += s.own == 0 && own != 0;
            // One pixel moves each distance by one: a drawing three pixels or more nearer its
            // own glyph than any other stays legible, and only rivals within one pixel of the
            // nearest can be the nearest after.
            if (s.nearest == INT_MAX || (s.badness == 0 && s.nearest - s.own >= 3)) return;
            int nearest = INT_MAX;
            auto weigh = [&](const GlyphIndex::Near& r) {
                bool rival_lit = rival_glyph(r)[m.k] & m.bit;
                nearest = std::min(nearest, r.distance + (rival_lit == was ? 1 : -1));
            };
            if (s.close_count >= 0)
                for (int c = 0; c < s.close_count; ++c) weigh(s.close[size_t(c)]);
            else
                for (const GlyphIndex::Near& r : s.rivals)
                    if (r.distance <= s.nearest + 1) weigh(r);
            e.badness += std::max(0, own - nearest + 1) - s.badness;
        });
        return e;
    }

    void apply(const Move& m) {
        std::vector<size_t> changed;
        for_each_touched(m, [&](size_t u) {
            if (lit_after(m, u) != bool(state_[u].drawn[m.k] & m.bit)) changed.push_back(u);
        });
        for (int p : m.piece)
            if (p >= 0) pieces_[size_t(p)][m.k] = uint8_t(pieces_[size_t(p)][m.k] ^ m.bit);
        for (size_t u : changed) {
            UseState& s = state_[u];
            bool was = s.drawn[m.k] & m.bit;
            bool target_lit = (*uses_[u].target)[m.k] & m.bit;
            s.drawn[m.k] = uint8_t(s.drawn[m.k] ^ m.bit);
            s.own += target_lit == was ? 1 : -1;
            for (GlyphIndex::Near& r : s.rivals) {
                bool rival_lit = rival_glyph(r)[m.k] & m.bit;
                r.distance += rival_lit == was ? 1 : -1;
            }
            if (++s.flips >= REGATHER_AFTER_FLIPS) gather(u);
            else update_badness(s);
        }
    }

    // The pixels with no pixel of the glyph among their eight neighbours, nor under them.
    static Glyph16 far_from(const Glyph16& g) {
        Glyph16 far = grown_by_one(g);
        for (uint8_t& byte : far) byte = uint8_t(~byte);
        return far;
    }

    long broken_cost_;
    int breakable_from_;
    long stray_cost_;
    bool keep_strokes_;
    std::vector<bool> strokes_kept_;  // by syllable number, when only some keep their strokes
    std::vector<Glyph16> far_;  // per use, when stray_cost_
    std::vector<Glyph16> pieces_;
    const std::vector<PieceUse>& uses_;
    const KoreanSource& source_;
    std::vector<std::vector<size_t>> uses_of_;
    std::vector<UseState> state_;
    GlyphIndex index_;

    std::vector<unsigned> mark_;
    unsigned stamp_ = 0;
};

}  // namespace

std::vector<Glyph16> legible_descent(std::vector<Glyph16> pieces, const std::vector<PieceUse>& uses,
                                     const KoreanSource& source, double max_price, long broken_cost,
                                     int breakable_from, long stray_cost, bool keep_strokes,
                                     std::vector<bool> strokes_kept) {
    Descent d(std::move(pieces), uses, source, broken_cost, breakable_from, stray_cost, keep_strokes,
              std::move(strokes_kept));
    for (int pass = 0; pass < 3; ++pass) {
        d.repair(max_price);
        for (int sweep = 0; sweep < 8; ++sweep)
            if (!d.polish()) break;
        if (d.total_badness() == 0) break;
    }
    return d.pieces();
}
