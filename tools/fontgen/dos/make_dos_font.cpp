/*
 * Builds a DOS font file from a source font's cells, choosing between two routes. raw_file
 * reassembles the file from private-use pieces, and differing_from_source redraws that result to
 * see whether it still agrees with the source's ordinary characters; a single disagreement sends
 * the work to the builders. Korean fonts are then built from the syllables gathered by
 * korean_source, the others from the characters by build_small_font. The report is filled along
 * the way, and some of its fields steer later steps, so the order of the steps in make_dos_font
 * matters.
 */
#include "dos/make_dos_font.h"

#include <algorithm>
#include <cstring>

#include "dos/drawn_font.h"
#include "fontformat/glyph_layout.h"
#include "fontformat/hangul_table.h"
#include "korean_forms.h"
#include "small_fonts.h"
#include "styles.h"

namespace {

// Indexed by the same jamo numbers as the syllable loops, with the fill at 0, so korean_source can
// name an absent jamo by its loop counter.
const char* const INITIAL_NAMES[20] = {"", "ㄱ", "ㄲ", "ㄴ", "ㄷ", "ㄸ", "ㄹ", "ㅁ", "ㅂ", "ㅃ",
                                       "ㅅ", "ㅆ", "ㅇ", "ㅈ", "ㅉ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"};
const char* const VOWEL_NAMES[22] = {"", "ㅏ", "ㅐ", "ㅑ", "ㅒ", "ㅓ", "ㅔ", "ㅕ", "ㅖ", "ㅗ", "ㅘ",
                                     "ㅙ", "ㅚ", "ㅛ", "ㅜ", "ㅝ", "ㅞ", "ㅟ", "ㅠ", "ㅡ", "ㅢ", "ㅣ"};
const char* const FINAL_NAMES[28] = {"",   "ㄱ", "ㄲ", "ㄳ", "ㄴ", "ㄵ", "ㄶ", "ㄷ", "ㄹ", "ㄺ",
                                     "ㄻ", "ㄼ", "ㄽ", "ㄾ", "ㄿ", "ㅀ", "ㅁ", "ㅂ", "ㅄ", "ㅅ",
                                     "ㅆ", "ㅇ", "ㅈ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"};

KoreanForm korean_form(const DosForm& form) {
    const std::string n = form.name;
    if (n == "10set") return KoreanForm::jamo_10_sets;
    if (n == "8set") return KoreanForm::jamo_8_sets;
    if (n == "8set-long") return KoreanForm::jamo_8_sets_long;
    return KoreanForm::glyph_table;
}

// Undoes the widening of an 8-wide glyph: the left byte of each two-byte row is kept and the right
// one dropped. g must be below form.glyphs(), since nothing here checks the place.
void put_glyph(std::vector<uint8_t>& file, const DosForm& form, uint32_t g, const UnifontGlyph& cell) {
    uint8_t* at = file.data() + g * form.glyph_bytes;
    if (form.glyph_bytes == 32) std::memcpy(at, cell.bits.data(), 32);
    else
        for (size_t r = 0; r < 16; ++r) at[r] = cell.bits[2 * r];
}

// The file as its raw pieces give it, the glyphs the source lacks past those the form needs
// from fill (or blank); nothing when the source lacks a needed one.
std::optional<std::vector<uint8_t>> raw_file(const DosForm& form, const CellFont& cells, const std::vector<uint8_t>* fill) {
    std::vector<uint8_t> file(form.bytes, 0);
    // A missing piece ends the attempt when its number is below raw_needed. Past that, fill
    // supplies the glyph, or the zeros already in the file stay; fill must be as long as the form.
    for (uint32_t g = 0; g < form.glyphs(); ++g) {
        auto it = cells.find(form.raw_base + g);
        if (it != cells.end()) put_glyph(file, form, g, it->second);
        else if (g < form.raw_needed) return std::nullopt;
        else if (fill) std::memcpy(file.data() + g * form.glyph_bytes, fill->data() + g * form.glyph_bytes, form.glyph_bytes);
    }
    return file;
}

// How many glyphs of the source the file draws otherwise than the source has them.
int differing_from_source(const DosForm& form, const std::vector<uint8_t>& file, const CellFont& cells) {
    // Characters the source lacks do not count against the pieces, so a source holding nothing but
    // raw pieces gives 0. A glyph with the same pixels but another width does count as differing.
    int differing = 0;
    for (const NamedGlyph& g : drawn_glyphs(form, file)) {
        auto it = cells.find(g.code);
        if (it != cells.end() && (it->second.wide != g.wide || it->second.bits != g.bits)) ++differing;
    }
    return differing;
}

KoreanSource korean_source(const CellFont& cells, DosFontReport& report) {
    KoreanSource src;
    auto find = [&](uint32_t code, Glyph16& out) {
        auto it = cells.find(code);
        if (it == cells.end()) return false;
        out = it->second.bits;
        return true;
    };
    for (int n = 0; n < SYLLABLES; ++n) {
        bool found = find(0xAC00 + uint32_t(n), src.syllable[size_t(n)]);
        // A blank cell counts as an absent syllable, so a font that fills its gaps with empty
        // glyphs does not teach the builder empty shapes. Such cells are tallied apart for the
        // error message.
        bool blank = found && src.syllable[size_t(n)] == Glyph16{};
        report.blank_syllables += blank;
        src.present[size_t(n)] = found && !blank;
    }
    report.syllables = src.present_count();
    for (int i = 1; i < 20; ++i) find(INITIAL_JAMO[i], src.initial_alone[size_t(i)]);
    // The vowels lie in one run, so vowel 1 is U+314F and vowel 21 is U+3163. The initials need a
    // table because clusters used only as finals lie between them. A jamo that is not found leaves
    // its entry as it was.
    for (int v = 1; v < 22; ++v) find(0x314F + uint32_t(v) - 1, src.vowel_alone[size_t(v)]);
    // Jamo that no syllable of the source has: their pieces stay blank.
    int initials[20] = {}, vowels[22] = {}, finals[28] = {};
    // Each syllable present counts for its three parts. Syllables without a final are counted
    // under finals[0], which the report skips by starting at 1.
    for (int i = 1; i < 20; ++i)
        for (int v = 1; v < 22; ++v)
            for (int f = 0; f < 28; ++f)
                if (src.present[size_t(syllable_number(i, v, f))]) initials[i]++, vowels[v]++, finals[f]++;
    for (int i = 1; i < 20; ++i)
        if (!initials[i]) report.absent_jamo.push_back(std::string("initial ") + INITIAL_NAMES[i]);
    for (int v = 1; v < 22; ++v)
        if (!vowels[v]) report.absent_jamo.push_back(std::string("vowel ") + VOWEL_NAMES[v]);
    for (int f = 1; f < 28; ++f)
        if (!finals[f]) report.absent_jamo.push_back(std::string("final ") + FINAL_NAMES[f]);
    return src;
}

std::vector<uint8_t> build_small_font(const DosForm& form, const CellFont& cells, DosFontReport& report) {
    const Unifont none;
    if (form.kind != DosKind::symbols) {
        // Only the characters the form holds are narrowed (and counted when cut).
        ConsoleFont narrow;
        // A file of zeros is enough to list the form's characters, since drawn_glyphs goes by code
        // and not by lit pixels.
        for (const NamedGlyph& held : drawn_glyphs(form, std::vector<uint8_t>(form.bytes, 0))) {
            auto it = cells.find(held.code);
            if (it == cells.end()) continue;
            Glyph8 g;
            // A glyph that does not fit in 8 columns is still used; the result of narrow_cell just
            // adds it to the count.
            if (!narrow_cell(it->second, g)) report.cut++;
            narrow.emplace(held.code, g);
        }
        if (form.kind == DosKind::english) return build_english_font(narrow, none, form.bytes == 4096);
        return build_line_glyphs(narrow, none);
    }
    // This count stays local: report.missing is worked out later by count_missing from the
    // finished file, which may come from the raw pieces instead.
    int missing = 0;
    std::vector<uint8_t> file = build_symbol_font(cells, missing);
    // Box drawing of full width (as CJK fonts draw it) keeps its width on lead byte 0xD4.
    for (int n = 0; n < SYMBOL_PAGE0_GLYPHS; ++n) {
        // Runs after build_symbol_font because it overwrites cells of that result. Narrow box
        // drawing is left as the builder made it. For n = 2, U+2502 goes to the glyph of lead
        // 0xD4, trail 0x82.
        auto it = cells.find(0x2500 + uint32_t(n));
        if (it != cells.end() && it->second.wide)
            put_glyph(file, form, uint32_t(symbol_glyph_number(0xD4, uint8_t(0x80 + n))), it->second);
    }
    return file;
}

// Counts what the file would draw but the source has no character for. Up to 12 code points are
// kept as examples, while the count itself goes on.
void count_missing(const DosForm& form, const std::vector<uint8_t>& file, const CellFont& cells, DosFontReport& report) {
    for (const NamedGlyph& g : drawn_glyphs(form, file))
        if (!cells.count(g.code)) {
            report.missing++;
            if (report.missing_examples.size() < 12) report.missing_examples.push_back(g.code);
        }
}

// Unpacks the finished bytes and redraws the syllables from them, so the figures describe the file
// itself, whichever route made it.
Legibility measure(const std::vector<uint8_t>& file, const KoreanSource& src) {
    std::vector<uint8_t> table(HANGUL_TABLE_BYTES);
    hangul_table_of_font_file(file.data(), file.size(), table.data());
    return measure_legibility(drawn_syllables(table.data()), src, true);
}

}  // namespace

std::vector<uint8_t> make_dos_font(const DosForm& form, const CellFont& cells, const std::string& path,
                                   DosFontReport& report) {
    // Clears what an earlier call left in the caller's report; the absent jamo and the counts
    // would otherwise add up, and an old raw_taken could choose the wrong route.
    report = DosFontReport{};
    if (form.kind == DosKind::korean) {
        KoreanSource src = korean_source(cells, report);
        std::optional<std::vector<uint8_t>> raw = raw_file(form, cells, nullptr);
        if (raw) {
            report.raw_present = true;
            report.raw_differing = differing_from_source(form, *raw, cells);
            report.raw_taken = report.raw_differing == 0;
        }
        // Raw pieces that agree are enough even without syllables, so the error waits until they
        // have been tried. With no syllables there is nothing to compare, and legibility stays
        // unset.
        if (!report.raw_taken && src.present_count() == 0)
            throw FontError(path + ": has no Hangul syllables (U+AC00-U+D7A3), so no Korean font can be made of it" +
                            (report.blank_syllables ? " (its " + std::to_string(report.blank_syllables) +
                                                          " syllable glyphs are all blank)"
                                                    : ""));
        std::vector<uint8_t> file = report.raw_taken ? *raw : build_korean_font(src, korean_form(form));
        if (src.present_count()) report.legibility = measure(file, src);
        return file;
    }
    // Built before the raw pieces are tried because it has two uses: it fills the optional glyphs
    // the pieces lack, and it is the result when the pieces are absent or disagree.
    std::vector<uint8_t> built = build_small_font(form, cells, report);
    std::optional<std::vector<uint8_t>> raw = raw_file(form, cells, &built);
    if (raw) {
        report.raw_present = true;
        report.raw_differing = differing_from_source(form, *raw, cells);
        report.raw_taken = report.raw_differing == 0;
    }
    std::vector<uint8_t> file = report.raw_taken ? *raw : built;
    count_missing(form, file, cells, report);
    // When every character is missing, the built file would hold nothing from the source. A file
    // taken from raw pieces is exempt, since the source may hold the pieces without the
    // characters.
    if (!report.raw_taken && report.missing == int(drawn_glyphs(form, file).size()))
        throw FontError(path + ": has none of the characters of " + a_dos_kind(form.kind) +
                        " (for example " + code_point_name(report.missing_examples.empty() ? 0 : report.missing_examples[0]) + ")");
    return file;
}

// Raw pieces of every form of the kind are listed, whichever form will be written, but the
// characters come from the default form alone.
std::vector<uint32_t> wanted_code_points(DosKind kind) {
    std::vector<uint32_t> codes;
    for (const DosForm& f : DOS_FORMS)
        if (f.kind == kind)
            for (uint32_t g = 0; g < f.glyphs(); ++g) codes.push_back(f.raw_base + g);
    // The characters: what a font of this kind draws from any file of its form.
    const DosForm& form = default_dos_form(kind);
    for (const NamedGlyph& g : drawn_glyphs(form, std::vector<uint8_t>(form.bytes, 0))) codes.push_back(g.code);
    if (kind == DosKind::korean)
        for (uint32_t c = 0x3131; c <= 0x3163; ++c) codes.push_back(c);
    if (kind == DosKind::symbols)
        for (uint32_t c = 0x2500; c <= 0x257F; ++c) codes.push_back(c);
    std::sort(codes.begin(), codes.end());
    // unique removes neighbours only, hence the sort first. Repeats do occur: both 8-set forms
    // number their pieces from U+F2000, and the ranges added above overlap the drawn characters.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}
