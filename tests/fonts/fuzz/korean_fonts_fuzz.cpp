// libFuzzer target: a Korean font file of any content, of the four lengths and of any other,
// loaded through load_korean_font with read errors and a lack of memory injected. A loaded
// table must equal the one composed below, independently, from the file forms as their format
// describes them; the terminal driver's byte function must give the same table; a refused
// file must leave the previous table and no file open.
//
// Input: byte 0 = the length (0-3: the four forms, else the length of the rest), byte 1 =
// faults (1: a read error after some bytes, 2: no memory for the work buffer), then the file's
// first bytes (the rest of the length is zero).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fonts/korean_font.h"
#include "fontformat/hangul_table.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos_files.h"
#include "platform/far_memory.h"
#include "screen/video_driver.h"
#include "support/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t GLYPH = 32, TABLE = 31616;

// The initial set each vowel takes, and the vowel set each initial takes (index 0 unused).
constexpr uint8_t INITIAL_SET[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 3, 3, 1, 2, 4, 4, 4, 2, 1, 3, 0};
constexpr uint8_t VOWEL_SET[20] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1};

// Where a jamo-set file keeps its pieces: the starts of its initial, vowel and final sets.
struct JamoForm {
    size_t initial_set[10];
    size_t vowels, finals;
};
// 10 initial sets; or 8, of which sets 7 to 9 of the table come from the file's sets 6, 7, 7.
constexpr JamoForm TEN_SETS = {{0, 640, 1280, 1920, 2560, 3200, 3840, 4480, 5120, 5760}, 6400, 9216};
constexpr JamoForm EIGHT_SETS = {{0, 640, 1280, 1920, 2560, 3200, 3840, 3840, 4480, 4480}, 5120, 7936};

FUZZ_ORACLE void put(Bytes& table, size_t glyph, const uint8_t* a, const uint8_t* b = nullptr) {
    for (size_t k = 0; k < GLYPH; ++k) table[glyph * GLYPH + k] = uint8_t(a[k] | (b ? b[k] : 0));
}

FUZZ_ORACLE Bytes table_of_jamo_file(const Bytes& f, const JamoForm& form) {
    Bytes t(TABLE);
    auto initial = [&](int set, int i) { return &f[form.initial_set[set] + size_t(i) * GLYPH]; };
    auto vowel = [&](int set, int v) { return &f[form.vowels + size_t(set) * 704 + size_t(v) * GLYPH]; };
    auto final_piece = [&](int set, int j) { return &f[form.finals + size_t(set) * 896 + size_t(j) * GLYPH]; };
    for (int block = 0; block < 2; ++block) {
        size_t base = size_t(block) * 440;
        for (int v = 0; v < 22; ++v) put(t, base + size_t(v), vowel(2 * block, v));
        for (int i = 1; i < 20; ++i) {
            put(t, base + size_t(i) * 22, initial(5 * block, i));
            for (int v = 1; v < 22; ++v)
                put(t, base + size_t(i) * 22 + size_t(v), initial(INITIAL_SET[v] + 5 * block, i),
                    vowel(VOWEL_SET[i] + 2 * block, v));
        }
    }
    for (int s = 0; s < 4; ++s)
        for (int j = 1; j < 28; ++j) put(t, 880 + size_t(s) * 27 + size_t(j - 1), final_piece(s, j));
    return t;
}

FUZZ_ORACLE Bytes table_of_composed_file(const Bytes& f) {
    Bytes t(TABLE);
    auto copy = [&](size_t to, size_t from, size_t n) { std::memcpy(&t[to], &f[from], n); };
    copy(0, 0, 14080);
    copy(14080, 12 * 22 * GLYPH + 14080 - 22 * GLYPH, 22 * GLYPH);  // the file's block-2 row for ㅇ
    copy(14784, 14080, 19 * 22 * GLYPH);
    for (size_t s = 0; s < 3; ++s) copy(28160 + s * 864, 27456, 864);
    copy(28160 + 3 * 864, 28320, 864);
    return t;
}

FUZZ_ORACLE bool expected_table(const Bytes& f, Bytes* table) {
    switch (f.size()) {
        case 12800: *table = table_of_jamo_file(f, TEN_SETS); return true;
        case 11520:
        case 15584: *table = table_of_jamo_file(f, EIGHT_SETS); return true;
        case 29184: *table = table_of_composed_file(f); return true;
        default: return false;
    }
}

FUZZ_ORACLE Bytes table_now() {
    const uint8_t* p = far_bytes(video_driver.hangul_glyph_table, HANGUL_GLYPH_TABLE_SIZE);
    return Bytes(p, p + TABLE);
}

FUZZ_ORACLE void fill_previous_font() {
    uint8_t* table = far_bytes(video_driver.hangul_glyph_table, HANGUL_GLYPH_TABLE_SIZE);
    for (size_t k = 0; k < TABLE; ++k) table[k] = uint8_t(k * 7 + 3);
}

std::string seed(uint8_t length, uint8_t faults, uint8_t fill, size_t n) {
    std::string s{char(length), char(faults)};
    for (size_t k = 0; k < n; ++k) s += char(uint8_t(k * 131 + fill) & (k % 7 == 0 ? 0x0F : 0xF0));
    return s;
}

constexpr size_t FORM_LENGTHS[4] = {12800, 11520, 15584, 29184};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_write_seeds_if_asked({seed(0, 0, 1, 12800), seed(1, 0, 2, 11520), seed(2, 0, 3, 15584), seed(3, 0, 4, 29184),
                               seed(0, 1, 5, 300), seed(3, 2, 6, 29184), seed(4, 0, 7, 12801)});
    fuzz_work_directory(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    uint8_t length_choice = in.byte(), faults = in.byte();
    std::string rest = in.rest();
    Bytes file(rest.begin(), rest.end());
    if (length_choice < 4) file.resize(FORM_LENGTHS[length_choice], 0);

    reset_machine();
    fuzz_check(load_test_driver() == 1, "the test driver loads");
    // A previous font in the table, to see that a refused file leaves it.
    fill_previous_font();
    const Bytes before = table_now();
    fuzz_write_file("X.KOR", std::string(file.begin(), file.end()));
    if ((faults & 3) == 1) dos_faults.read_budget = int32_t(faults >> 2) * 97;
    if ((faults & 3) == 2) far_alloc(far_largest_free() - (faults >> 2) * 64);

    Bytes expected;
    bool valid = expected_table(file, &expected);
    uint16_t loaded = load_korean_font("X.KOR");
    dos_faults = DosFaults{};
    fuzz_check(dos_open_handle_count() == 0, "no file left open");
    fuzz_check(loaded == 0 || loaded == 1, "a 0/1 result");
    if ((faults & 3) == 0) fuzz_check(loaded == (valid ? 1 : 0), "the four lengths load, no other");
    if (loaded == 1) {
        fuzz_check(valid, "only a font of the four lengths loads");
        fuzz_check(table_now() == expected, "the table composed as the format describes");
    } else {
        fuzz_check(table_now() == before, "a refused font leaves the previous table");
    }

    // The byte function the terminal driver reads the fonts of a directory with.
    Bytes bytes_table(TABLE, 0xEE);
    bool taken = hangul_table_of_font_file(file.data(), file.size(), bytes_table.data());
    fuzz_check(taken == valid, "the byte function takes the four lengths");
    if (taken) fuzz_check(bytes_table == expected, "the byte function composes the same table");
    return 0;
}
