#include "glyph_index.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "pieces.h"
#include "platform/settings.h"

namespace {

// How much wider than asked `within` looks around a drawing, and how many entries it keeps in
// all before it forgets every neighbourhood. A wider neighbourhood serves a drawing for more
// changes but is longer to look through each time: 12 pixels took the least time both for the
// shipped fonts and for outline fonts, whose drawings lie 20-30 pixels from their glyphs (32:
// twice the time, the answers the same).
constexpr int MARGIN = 12;
constexpr size_t MAX_KEPT_MEMBERS = size_t(8) << 20;

GlyphIndex::Profile profile_of(const Glyph16& g) {
    GlyphIndex::Profile p{};
    for (size_t r = 0; r < 16; ++r) {
        unsigned bits = unsigned(g[2 * r] << 8 | g[2 * r + 1]);
        p[r] = uint8_t(count_bits(bits));
        for (size_t c = 0; c < 16; ++c) p[16 + c] = uint8_t(p[16 + c] + ((bits >> (15 - c)) & 1));
    }
    return p;
}

#if defined(__SSE2__)
inline __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline int sum_bytes(__m128i x) {
    __m128i s = _mm_sad_epu8(x, _mm_setzero_si128());
    return _mm_cvtsi128_si32(s) + _mm_extract_epi16(s, 4);
}
#endif

// The larger of the row and the column bound between two profiles.
inline int profile_bound(const GlyphIndex::Profile& a, const GlyphIndex::Profile& b) {
#if defined(__SSE2__)
    __m128i rows = _mm_sad_epu8(load(a.data()), load(b.data())), columns = _mm_sad_epu8(load(a.data() + 16), load(b.data() + 16));
    return std::max(_mm_cvtsi128_si32(rows) + _mm_extract_epi16(rows, 4), _mm_cvtsi128_si32(columns) + _mm_extract_epi16(columns, 4));
#else
    int rows = 0, columns = 0;
    for (size_t k = 0; k < 16; ++k) rows += std::abs(int(a[k]) - int(b[k])), columns += std::abs(int(a[16 + k]) - int(b[16 + k]));
    return std::max(rows, columns);
#endif
}

// Differing pixels, 128 bits at a time: bits counted within each byte, then the bytes added.
inline int distance(const Glyph16& a, const Glyph16& b) {
#if defined(__SSE2__)
    const __m128i m1 = _mm_set1_epi8(0x55), m2 = _mm_set1_epi8(0x33), m4 = _mm_set1_epi8(0x0F);
    auto bytes = [&](__m128i x) {
        x = _mm_sub_epi8(x, _mm_and_si128(_mm_srli_epi16(x, 1), m1));
        x = _mm_add_epi8(_mm_and_si128(x, m2), _mm_and_si128(_mm_srli_epi16(x, 2), m2));
        return _mm_and_si128(_mm_add_epi8(x, _mm_srli_epi16(x, 4)), m4);
    };
    __m128i x = _mm_add_epi8(bytes(_mm_xor_si128(load(a.data()), load(b.data()))),
                             bytes(_mm_xor_si128(load(a.data() + 16), load(b.data() + 16))));
    return sum_bytes(x);
#else
    return differing_pixels(a, b);
#endif
}

// The same count with the processor's population-count instructions, where it has them (the
// build targets plain x86-64, so they are chosen as the program runs). A scan counts the
// differing pixels of one drawing and a run of glyphs and keeps the places within r, in order.
using Words = GlyphIndex::Words;

#if defined(__x86_64__) && defined(__GNUC__)
#define VEK_POPCOUNT_SCANS 1

__attribute__((target("popcnt"))) int scan_popcnt(const Words* glyphs, int first, int end, const Words& q, int r,
                                                  GlyphIndex::Found* out) {
    int n = 0;
    for (int k = first; k < end; ++k) {
        const Words& w = glyphs[k];
        int d = __builtin_popcountll(w[0] ^ q[0]) + __builtin_popcountll(w[1] ^ q[1]) +
                __builtin_popcountll(w[2] ^ q[2]) + __builtin_popcountll(w[3] ^ q[3]);
        if (d <= r) out[n++] = {uint32_t(k), d};
    }
    return n;
}

__attribute__((target("popcnt"))) int pick_popcnt(const Words* glyphs, const uint32_t* places, size_t count,
                                                  const Words& q, int r, GlyphIndex::Found* out) {
    int n = 0;
    for (size_t m = 0; m < count; ++m) {
        const Words& w = glyphs[places[m]];
        int d = __builtin_popcountll(w[0] ^ q[0]) + __builtin_popcountll(w[1] ^ q[1]) +
                __builtin_popcountll(w[2] ^ q[2]) + __builtin_popcountll(w[3] ^ q[3]);
        if (d <= r) out[n++] = {places[m], d};
    }
    return n;
}

// Two glyphs a step: the 64-bit counts of each added within its half of the register. (The
// zero-masked forms of the shuffles, since GCC 12 warns of the unmasked ones' undefined
// source.)
__attribute__((target("avx512f,avx512vpopcntdq"))) int scan_avx512(const Words* glyphs, int first, int end,
                                                                     const Words& q, int r, GlyphIndex::Found* out) {
    int n = 0, k = first;
    const __m512i query = _mm512_maskz_broadcast_i64x4(0xFF, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q.data())));
    const __m512i limit = _mm512_set1_epi64(r);
    for (; k + 2 <= end; k += 2) {
        __m512i x = _mm512_xor_si512(_mm512_loadu_si512(glyphs + k), query);
        __m512i c = _mm512_popcnt_epi64(x);
        c = _mm512_add_epi64(c, _mm512_maskz_shuffle_epi32(0xFFFF, c, _MM_PERM_BADC));                 // lanes 0+1, 2+3
        c = _mm512_add_epi64(c, _mm512_maskz_shuffle_i64x2(0xFF, c, c, _MM_SHUFFLE(2, 3, 0, 1)));    // + the other pair
        __mmask8 near = _mm512_mask_cmple_epu64_mask(0x11, c, limit);
        if (near) {
            alignas(64) uint64_t counts[8];
            _mm512_store_si512(counts, c);
            if (near & 0x01) out[n++] = {uint32_t(k), int(counts[0])};
            if (near & 0x10) out[n++] = {uint32_t(k + 1), int(counts[4])};
        }
    }
    if (k < end) n += scan_popcnt(glyphs, k, end, q, r, out + n);
    return n;
}

using Scan = int (*)(const Words*, int, int, const Words&, int, GlyphIndex::Found*);
using Pick = int (*)(const Words*, const uint32_t*, size_t, const Words&, int, GlyphIndex::Found*);

// Read once: both choices below ask, and a bad value is said once.
bool plain_popcount() {
    static const bool plain = setting_on("fontgen", "VEK_PLAIN_POPCOUNT", "the processor's population count is used");
    return plain;
}

Scan chosen_scan() {
    __builtin_cpu_init();
    if (plain_popcount()) return nullptr;
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq")) return scan_avx512;
    if (__builtin_cpu_supports("popcnt")) return scan_popcnt;
    return nullptr;
}
Pick chosen_pick() {
    __builtin_cpu_init();
    if (plain_popcount()) return nullptr;
    return __builtin_cpu_supports("popcnt") ? pick_popcnt : nullptr;
}
// Chosen at the first search, not as fontgen starts: VEK_PLAIN_POPCOUNT is read only by a
// command that compares glyphs (a bad value is not named for --help).
Scan fast_scan() {
    static const Scan scan = chosen_scan();
    return scan;
}
Pick fast_pick() {
    static const Pick pick = chosen_pick();
    return pick;
}
#endif

}  // namespace

std::array<uint8_t, 4> quarter_pixels(const Glyph16& g) {
    std::array<uint8_t, 4> q{};
    for (size_t k = 0; k < 4; ++k) {
        uint64_t w;
        std::memcpy(&w, g.data() + 8 * k, 8);
        q[k] = uint8_t(count_bits(w));
    }
    return q;
}

GlyphIndex& GlyphIndex::operator=(const GlyphIndex& other) {
    if (this != &other) {
        entries_ = other.entries_;
        built_ = false;
        neighbourhoods_.clear(), kept_members_ = 0;
    }
    return *this;
}

void GlyphIndex::add(int id, const Glyph16& glyph) {
    entries_.push_back(Entry{id, glyph, quarter_pixels(glyph)});
    built_ = false;
    neighbourhoods_.clear(), kept_members_ = 0;
}

void GlyphIndex::build() const {
    std::lock_guard<std::mutex> guard(building_);
    if (built_) return;
    const size_t n = entries_.size();
    auto halves = [](const Entry& e) { return (e.quarters[0] + e.quarters[1]) * 129 + e.quarters[2] + e.quarters[3]; };
    std::vector<int> order(n);
    for (size_t e = 0; e < n; ++e) order[e] = int(e);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return halves(entries_[size_t(a)]) < halves(entries_[size_t(b)]); });
    profiles_.resize(n), glyphs_.resize(n), words_.resize(n), ids_.resize(n);
    start_.assign(129 * 129 + 1, 0);
    for (size_t k = 0; k < n; ++k) {
        const Entry& e = entries_[size_t(order[k])];
        profiles_[k] = profile_of(e.glyph), glyphs_[k] = e.glyph, ids_[k] = e.id;
        std::memcpy(words_[k].data(), e.glyph.data(), sizeof(Words));
        start_[size_t(halves(e)) + 1]++;
    }
    for (size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
    built_ = true;
}

template <class Each>
void GlyphIndex::visit(const Glyph16& g, int r, Each each) const {
    if (entries_.empty() || r < 0) return;
    if (!built_) build();
    std::array<uint8_t, 4> quarters = quarter_pixels(g);
    const int upper = quarters[0] + quarters[1], lower = quarters[2] + quarters[3];
#ifdef VEK_POPCOUNT_SCANS
    if (const Scan scan = fast_scan()) {
        Words q;
        std::memcpy(q.data(), g.data(), sizeof q);
        thread_local std::vector<Found> found;
        found.resize(words_.size());
        for (int u = std::max(0, upper - r); u <= std::min(128, upper + r); ++u) {
            int rest = r - std::abs(u - upper);
            int first = start_[size_t(u * 129 + std::max(0, lower - rest))];
            int end = start_[size_t(u * 129 + std::min(128, lower + rest) + 1)];
            int n = scan(words_.data(), first, end, q, r, found.data());
            for (int m = 0; m < n; ++m) each(int(found[size_t(m)].place), found[size_t(m)].distance);
        }
        return;
    }
#endif
    const Profile q = profile_of(g);
    for (int u = std::max(0, upper - r); u <= std::min(128, upper + r); ++u) {
        int rest = r - std::abs(u - upper);
        int first = start_[size_t(u * 129 + std::max(0, lower - rest))];
        int end = start_[size_t(u * 129 + std::min(128, lower + rest) + 1)];
        for (int k = first; k < end; ++k) {
            if (profile_bound(profiles_[size_t(k)], q) > r) continue;
            int d = distance(g, glyphs_[size_t(k)]);
            if (d <= r) each(k, d);
        }
    }
}

std::vector<GlyphIndex::Near> GlyphIndex::within(const Glyph16& g, int r, int skip) const {
    std::vector<Near> found;
    if (entries_.empty() || r < 0) return found;
    if (!built_) build();
    std::lock_guard<std::mutex> guard(asking_);
    auto it = neighbourhoods_.find(skip);
    if (it != neighbourhoods_.end() && distance(g, it->second.centre) + r <= it->second.radius) {
#ifdef VEK_POPCOUNT_SCANS
        if (const Pick pick = fast_pick()) {
            Words q;
            std::memcpy(q.data(), g.data(), sizeof q);
            const std::vector<uint32_t>& members = it->second.members;
            thread_local std::vector<Found> near;
            near.resize(members.size());
            int n = pick(words_.data(), members.data(), members.size(), q, r, near.data());
            for (int m = 0; m < n; ++m) {
                int id = ids_[near[size_t(m)].place];
                if (id != skip) found.push_back({id, near[size_t(m)].distance});
            }
            return found;
        }
#endif
        for (uint32_t k : it->second.members) {
            int d = distance(g, glyphs_[k]);
            if (d <= r && ids_[k] != skip) found.push_back({ids_[k], d});
        }
        return found;
    }
    Neighbourhood n{g, r + MARGIN, {}};
    visit(g, n.radius, [&](int k, int d) {
        n.members.push_back(uint32_t(k));
        if (d <= r && ids_[size_t(k)] != skip) found.push_back({ids_[size_t(k)], d});
    });
    if (it != neighbourhoods_.end()) {
        kept_members_ -= it->second.members.size();
        neighbourhoods_.erase(it);
    }
    if (kept_members_ + n.members.size() > MAX_KEPT_MEMBERS) neighbourhoods_.clear(), kept_members_ = 0;
    kept_members_ += n.members.size();
    neighbourhoods_.emplace(skip, std::move(n));
    return found;
}

GlyphIndex::Near GlyphIndex::nearest_within(const Glyph16& g, int r, int skip) const {
    Near best{-1, INT_MAX};
    visit(g, r, [&](int k, int d) {
        int id = ids_[size_t(k)];
        if (id != skip && (d < best.distance || (d == best.distance && id < best.id))) best = {id, d};
    });
    return best;
}
