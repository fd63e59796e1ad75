// The Korean loaders and the glyph-table composition on small synthetic fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fonts/korean_font.h"
#include "platform/dos_files.h"
#include "platform/far_memory.h"
#include "screen/video_driver.h"
#include "support/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A glyph whose bits name its file glyph number; initials and finals only in the even bytes,
// vowels only in the odd ones, so that an initial and a vowel never share a bit.
void fill_glyph(Bytes& file, size_t glyph, uint8_t seed, bool odd_bytes) {
    for (size_t k = 0; k < 32; ++k)
        file[glyph * 32 + k] = uint8_t(((k & 1) == odd_bytes) ? (seed * 7 + k * 13 + 1) | 1 : 0);
}

// A 10-set jamo font: 200 initial glyphs, 88 vowel glyphs, 112 final glyphs.
Bytes jamo_font_10() {
    Bytes f(12800);
    for (size_t g = 0; g < 400; ++g) fill_glyph(f, g, uint8_t(g), g >= 200 && g < 288);
    return f;
}

// An 8-set jamo font (160 initial glyphs).
Bytes jamo_font_8() {
    Bytes f(11520);
    for (size_t g = 0; g < 360; ++g) fill_glyph(f, g, uint8_t(g * 3 + 5), g >= 160 && g < 248);
    return f;
}

Bytes glyph_file(const Bytes& font, size_t at) { return Bytes(font.begin() + long(at), font.begin() + long(at) + 32); }

class KoreanLoader : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        ASSERT_TRUE(load_test_driver());
    }
    Bytes table() const {
        const uint8_t* t = far_bytes(video_driver.hangul_glyph_table, HANGUL_GLYPH_TABLE_SIZE);
        return Bytes(t, t + HANGUL_GLYPH_TABLE_SIZE);
    }
    Bytes glyph(size_t g) const {
        const uint8_t* t = far_bytes(video_driver.hangul_glyph_table, HANGUL_GLYPH_TABLE_SIZE);
        return Bytes(t + g * 32, t + g * 32 + 32);
    }
    TempDir dir;
};

Bytes or_of(const Bytes& a, const Bytes& b) {
    Bytes r(32);
    for (size_t k = 0; k < 32; ++k) r[k] = uint8_t(a[k] | b[k]);
    return r;
}

size_t initial_at(int set, int i) { return size_t(set * 640 + i * 32); }
size_t vowel_at(int set, int v) { return size_t(6400 + set * 704 + v * 32); }
size_t final_at(int set, int f) { return size_t(9216 + set * 896 + f * 32); }

TEST_F(KoreanLoader, ComposesEveryPairAsTheUnionOfItsPieces) {
    Bytes f = jamo_font_10();
    dir.write("A.KOR", f);
    ASSERT_EQ(load_korean_font("A.KOR"), 1);
    for (int block = 0; block < 2; ++block)
        for (int i = 0; i < 20; ++i)
            for (int v = 0; v < 22; ++v) {
                Bytes expected;
                if (i == 0) expected = glyph_file(f, vowel_at(2 * block, v));
                else if (v == 0) expected = glyph_file(f, initial_at(5 * block, i));
                else
                    expected = or_of(glyph_file(f, initial_at(initial_set_for_vowel[v] + 5 * block, i)),
                                     glyph_file(f, vowel_at(vowel_set_for_initial[i] + 2 * block, v)));
                ASSERT_EQ(glyph(size_t(block * 440 + i * 22 + v)), expected) << block << " " << i << " " << v;
            }
    // ㄱ with ㅗ takes initial set 1 and vowel set 0; ㅋ with ㅏ and a final set 5 and set 2.
    EXPECT_EQ(glyph(31), or_of(glyph_file(f, initial_at(1, 1)), glyph_file(f, vowel_at(0, 9))));
    EXPECT_EQ(glyph(793), or_of(glyph_file(f, initial_at(5, 16)), glyph_file(f, vowel_at(2, 1))));
    // Block 3 holds glyphs 1-27 of each final set, never the fill glyph.
    for (int s = 0; s < 4; ++s)
        for (int fin = 1; fin < 28; ++fin)
            EXPECT_EQ(glyph(size_t(880 + s * 27 + fin - 1)), glyph_file(f, final_at(s, fin)));
}

TEST_F(KoreanLoader, EightSetFormEqualsItsWidenedTenSetForm) {
    Bytes eight = jamo_font_8();
    // The widening written out: vowels and finals up two sets, set 7 into 8 and 9, 6 into 7.
    Bytes ten(12800);
    std::memcpy(ten.data(), eight.data(), 4480);
    std::memcpy(ten.data() + 4480, eight.data() + 3840, 640);
    std::memcpy(ten.data() + 5120, eight.data() + 4480, 640);
    std::memcpy(ten.data() + 5760, eight.data() + 4480, 640);
    std::memcpy(ten.data() + 6400, eight.data() + 5120, 6400);
    dir.write("EIGHT.KOR", eight);
    dir.write("TEN.KOR", ten);
    Bytes long_form = eight;
    long_form.resize(15584, 0xA5);
    dir.write("LONG.KOR", long_form);

    ASSERT_EQ(load_korean_font("TEN.KOR"), 1);
    Bytes from_ten = table();
    ASSERT_EQ(load_korean_font("EIGHT.KOR"), 1);
    EXPECT_EQ(table(), from_ten);
    ASSERT_EQ(load_korean_font("TEN.KOR"), 1);
    ASSERT_EQ(load_korean_font("LONG.KOR"), 1);
    EXPECT_EQ(table(), from_ten);
}

TEST_F(KoreanLoader, ComposedGlyphFormIsRearranged) {
    Bytes f(29184);
    for (size_t k = 0; k < f.size(); ++k) f[k] = uint8_t(k * 31 / 7 + k / 32);
    dir.write("FULL.KOR", f);
    ASSERT_EQ(load_korean_font("FULL.KOR"), 1);
    Bytes t = table();
    EXPECT_TRUE(std::equal(t.begin(), t.begin() + 14080, f.begin()));
    // Block 2 row 0 is the file's block-2 row for ㅇ (i = 12).
    EXPECT_TRUE(std::equal(t.begin() + 14080, t.begin() + 14784, f.begin() + 14080 + 11 * 704));
    EXPECT_TRUE(std::equal(t.begin() + 14784, t.begin() + 28160, f.begin() + 14080));
    for (int s = 0; s < 3; ++s)
        EXPECT_TRUE(std::equal(t.begin() + 28160 + s * 864, t.begin() + 29024 + s * 864, f.begin() + 27456)) << s;
    EXPECT_TRUE(std::equal(t.begin() + 30752, t.end(), f.begin() + 28320));
}

TEST_F(KoreanLoader, RefusedFilesLeaveTheTableAsItWas) {
    dir.write("GOOD.KOR", jamo_font_10());
    ASSERT_EQ(load_korean_font("GOOD.KOR"), 1);
    const Bytes before = table();
    struct Case {
        const char* name;
        size_t length;
    } cases[] = {{"LONG.KOR", 12801}, {"EMPTY.KOR", 0}, {"SHORT.KOR", 12799}, {"ODD.KOR", 29185}, {"LIB.KOR", 24604}};
    for (const Case& c : cases) {
        dir.write(c.name, Bytes(c.length, 0xFF));
        EXPECT_EQ(load_korean_font(c.name), 0) << c.name;
        EXPECT_EQ(table(), before) << c.name;
        EXPECT_EQ(dos_open_handle_count(), 0) << c.name;
    }
    EXPECT_EQ(load_korean_font("MISSING.KOR"), 0);
    EXPECT_EQ(table(), before);
}

TEST_F(KoreanLoader, FailedReadOrNoWorkBufferLeavesTheTable) {
    dir.write("GOOD.KOR", jamo_font_10());
    ASSERT_EQ(load_korean_font("GOOD.KOR"), 1);
    const Bytes before = table();
    dir.write("OTHER.KOR", Bytes(12800, 0xFF));
    dir.write("FULL.KOR", Bytes(29184, 0xFF));
    for (const char* name : {"OTHER.KOR", "FULL.KOR"}) {
        dos_faults.read_budget = 100;
        EXPECT_EQ(load_korean_font(name), 0) << name;
        dos_faults.read_budget = -1;
        EXPECT_EQ(table(), before) << name;
        EXPECT_EQ(dos_open_handle_count(), 0);
    }
    // With no room for the work buffer the load fails too.
    std::vector<FarPtr> taken;
    for (FarPtr p; !(p = far_alloc(1024)).is_null();) taken.push_back(p);
    EXPECT_EQ(load_korean_font("OTHER.KOR"), 0);
    EXPECT_EQ(table(), before);
    for (FarPtr p : taken) far_free(p);
    // The work buffer was given back every time.
    EXPECT_EQ(load_korean_font("OTHER.KOR"), 1);
}

}  // namespace
