// fontgen: builds the fonts of a ready vekhome directory from free fonts in Debian packages
// (GNU Unifont, the console fonts) and reports how faithfully the driver redraws each Korean
// font's source.
//   fontgen --out DIR [--sheets DIR] [--unifont FILE] [--consolefonts DIR] [--baekmuk DIR] [--replace]
//   fontgen --choose-final-sets [--unifont FILE] [--baekmuk DIR]
//   fontgen import|export|sheet|compare|library ...: the user's own fonts (commands/commands.h)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "beyond_source.h"
#include "commands/command_line.h"
#include "commands/commands.h"
#include "commands/output_file.h"
#include "contact_sheet.h"
#include "fidelity.h"
#include "final_set_search.h"
#include "frequent_syllables.h"
#include "korean_forms.h"
#include "small_fonts.h"
#include "sources.h"
#include "styles.h"

namespace {

// Each font is written whole or not at all, as the commands write theirs; the files already
// in the directory were checked before the first one was written (check_outputs).
void write_file(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    write_output(dir + "/" + name, bytes, true);
}

struct KoreanFont {
    const char* name;
    Style style;
    KoreanForm form;
    const char* baekmuk = nullptr;  // the PCF font it comes from, else Unifont
};

struct EnglishFont {
    const char* name;
    const char* console_font;
    bool full;
};

constexpr KoreanFont KOREAN_FONTS[] = {
    {"VEK.KOR", Style::regular, KoreanForm::jamo_10_sets},
    {"UNIBOLD.KOR", Style::bold, KoreanForm::jamo_8_sets},
    {"UNISLANT.KOR", Style::slant, KoreanForm::jamo_8_sets_long},
    {"UNIGLYPH.KOR", Style::regular, KoreanForm::glyph_table},
    {"UNIBDSL.KOR", Style::bold_slant, KoreanForm::jamo_10_sets},
    // Drawn syllable by syllable, so they keep their syllables without a final as drawn.
    {"BATANG.KOR", Style::regular, KoreanForm::glyph_table, "batang16"},
    {"GULIM.KOR", Style::regular, KoreanForm::glyph_table, "gulim16"},
    {"DOTUM.KOR", Style::regular, KoreanForm::glyph_table, "dotum16"},
    {"HEADLINE.KOR", Style::regular, KoreanForm::glyph_table, "hline16"},
};

constexpr EnglishFont ENGLISH_FONTS[] = {
    {"VEK.ENG", "Lat15-VGA16", true},
    {"TERMINUS.ENG", "Lat15-Terminus16", true},
    {"TERMBOLD.ENG", "Lat15-TerminusBold16", false},
    {"FIXED.ENG", "Lat15-Fixed16", false},
};

int usage() {
    std::fprintf(stderr,
                 "usage: fontgen --out DIR [--sheets DIR] [--unifont FILE] [--consolefonts DIR] [--baekmuk DIR] [--replace]\n"
                 "       fontgen --choose-final-sets [--unifont FILE] [--baekmuk DIR]\n%s",
                 fontgen_commands_usage());
    return 2;
}

struct Options {
    std::string out, sheets, unifont = "/usr/share/unifont/unifont.hex", consolefonts = "/usr/share/consolefonts",
                     baekmuk = "/usr/share/fonts/X11/75dpi";
    bool choose_final_sets = false;
    bool replace = false;
};

void make_small_fonts(const Options& o, const Unifont& unifont) {
    ConsoleFont vga = read_console_font(o.consolefonts + "/Lat15-VGA16.psf.gz");
    for (const EnglishFont& e : ENGLISH_FONTS) {
        ConsoleFont console = read_console_font(o.consolefonts + "/" + e.console_font + ".psf.gz");
        write_file(o.out, e.name, build_english_font(console, unifont, e.full));
        std::printf("%-12s %5d bytes  %s\n", e.name, e.full ? 4096 : 2048, e.console_font);
    }
    write_file(o.out, "VEK.LIN", build_line_glyphs(vga, unifont));
    std::printf("%-12s %5d bytes  line glyphs of Lat15-VGA16\n", "VEK.LIN", 320);
    int missing = 0;
    write_file(o.out, "VEK.GRF", build_symbol_font(unifont, missing));
    std::printf("%-12s %5d bytes  symbols of GNU Unifont (%d characters without a glyph)\n", "VEK.GRF", 37664, missing);
}

// The source of each Korean font, in the order of KOREAN_FONTS.
std::vector<KoreanSource> korean_sources(const Options& o, const Unifont& unifont) {
    KoreanSource regular = unifont_korean_source(unifont);
    std::vector<KoreanSource> sources;
    for (const KoreanFont& k : KOREAN_FONTS)
        sources.push_back(k.baekmuk ? baekmuk_korean_source(read_cell_font(o.baekmuk + "/" + k.baekmuk + ".pcf.gz"))
                                    : styled(regular, k.style));
    return sources;
}

// The Korean fonts are taken apart side by side, then each goes through the loader and is
// measured.
void make_korean_fonts(const Options& o, const std::vector<KoreanSource>& sources) {
    auto started = std::chrono::steady_clock::now();
    std::vector<std::future<std::vector<uint8_t>>> built;
    for (size_t n = 0; n < sources.size(); ++n)
        built.push_back(std::async(std::launch::async,
                                   [&, n] { return build_korean_font(sources[n], KOREAN_FONTS[n].form); }));
    for (size_t n = 0; n < sources.size(); ++n) {
        const KoreanFont& k = KOREAN_FONTS[n];
        std::vector<uint8_t> bytes = built[n].get();
        write_file(o.out, k.name, bytes);
        Legibility f = measure_font_file(o.out, k.name, sources[n]);
        std::string alike = f.drawn_alike_in_source
                                ? " (" + std::to_string(f.drawn_alike_in_source) + " drawn alike in the source)"
                                : "";
        std::string from = k.baekmuk ? std::string("Baekmuk ") + k.baekmuk : std::string("Unifont ") + style_name(k.style);
        std::printf("%-12s %5zu bytes  %-19s %5d of %5d syllables identical (%.1f %%), "
                    "%d of %d without a final; differing pixels: mean %.2f, worst %d; misread %zu%s, by the reading distance %d; strokes added %.2f, lost %.2f a syllable\n",
                    k.name, bytes.size(), from.c_str(), f.identical, f.measured, 100.0 * f.identical / f.measured,
                    f.identical_without_final, f.without_final, f.mean(), f.worst, f.misread.size(), alike.c_str(), f.misread_by_reading, f.per_syllable(f.stray_strokes), f.per_syllable(f.lost_strokes));
        if (!f.misread.empty()) std::printf("%-12s misread: %s\n", k.name, misreadings_text(f.misread).c_str());
        // The syllables the source lacks, against Unifont's drawings of them (sources[0]).
        BeyondSource b = measure_beyond_source(bytes, draw_font_file(o.out, k.name), sources[n], sources[0]);
        if (b.syllables)
            std::printf("%-12s beyond the source: %s syllables, strokes added %.2f, lost %.2f a syllable against Unifont "
                        "(its own %s: %.2f, %.2f); Unifont's initial, vowel, final lost in %d, %d, %d (its own: %d, %d, %d); "
                        "%s clumped (%.2f pixels a syllable); worst: %s\n",
                        k.name, with_commas(b.syllables).c_str(), b.per_syllable(b.added), b.per_syllable(b.lost),
                        with_commas(b.own).c_str(), b.own_per_syllable(b.own_added), b.own_per_syllable(b.own_lost),
                        b.jamo_lost[0], b.jamo_lost[1], b.jamo_lost[2], b.own_jamo_lost[0], b.own_jamo_lost[1],
                        b.own_jamo_lost[2], with_commas(b.clumped_syllables).c_str(), b.per_syllable(b.clumped_pixels),
                        beyond_source_worst_text(b).c_str());
    }
    std::printf("Korean fonts made and measured in %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

std::vector<int> syllables_of(const std::string& utf8) {
    std::vector<int> out;
    for (size_t k = 0; k + 2 < utf8.size(); k += 3)
        out.push_back(((utf8[k] & 0x0F) << 12 | (utf8[k + 1] & 0x3F) << 6 | (utf8[k + 2] & 0x3F)) - 0xAC00);
    return out;
}

// Two pictures of the built fonts: the 200 most frequent syllables in each font under its
// source's glyphs, and syllables that KS X 1001 lacks (which the Baekmuk fonts compose from
// their pieces) with the Unifont glyphs above.
void make_contact_sheets(const Options& o, const std::vector<KoreanSource>& sources) {
    std::filesystem::create_directories(o.sheets);
    std::ifstream eng(o.out + "/VEK.ENG", std::ios::binary);
    std::vector<uint8_t> label_font((std::istreambuf_iterator<char>(eng)), {});
    label_font.resize(4096);
    const int per_line = 50;
    ContactSheet frequent(per_line, 2, label_font), rare(25, 2, label_font);
    const std::vector<int>& common = frequent_syllables();
    // Beyond KS X 1001: the six of the issue that found Baekmuk's composed syllables broken,
    // then compound vowels and clusters of every kind.
    const std::vector<int> unusual = syllables_of("뷁꿿쀍똠햏쮄궯뙇쁔씘윾퓌횱뛣됬쾈쌰뵤똣뀨읎핳묑뤯쀼");
    for (size_t n = 0; n < sources.size(); ++n) {
        const KoreanFont& k = KOREAN_FONTS[n];
        std::vector<Glyph16> drawn = draw_font_file(o.out, k.name);
        std::string from = k.baekmuk ? std::string("Baekmuk ") + k.baekmuk : std::string("Unifont ") + style_name(k.style);
        frequent.label(std::string(k.name) + "  (" + from + "): the source above, the font below");
        for (size_t first = 0; first < common.size(); first += per_line) {
            std::vector<Glyph16> source_line, drawn_line;
            for (size_t j = first; j < std::min(common.size(), first + per_line); ++j) {
                source_line.push_back(sources[n].syllable[size_t(common[j])]);
                drawn_line.push_back(drawn[size_t(common[j])]);
            }
            frequent.glyphs(source_line);
            frequent.glyphs(drawn_line);
            frequent.space(4);
        }
        frequent.space(8);
        rare.label(std::string(k.name) + "  (" + from + ")");
        std::vector<Glyph16> unifont_line, drawn_line;
        for (int s : unusual) {
            unifont_line.push_back(sources[0].syllable[size_t(s)]);
            drawn_line.push_back(drawn[size_t(s)]);
        }
        rare.glyphs(unifont_line);
        rare.glyphs(drawn_line);
        rare.space(8);
    }
    frequent.write_png(o.sheets + "/fonts-frequent-syllables.png");
    rare.write_png(o.sheets + "/fonts-beyond-ks-x-1001.png");
}

// --out may be given a directory of the user's: a file there under the name of a font (or a
// sheet) it makes is replaced only with --replace, and that is decided for all of them before
// the first is written, so a refusal leaves the directory as it was.
void check_outputs(const Options& o) {
    std::vector<std::string> paths;
    for (const EnglishFont& e : ENGLISH_FONTS) paths.push_back(o.out + "/" + e.name);
    paths.push_back(o.out + "/VEK.LIN");
    paths.push_back(o.out + "/VEK.GRF");
    for (const KoreanFont& k : KOREAN_FONTS) paths.push_back(o.out + "/" + k.name);
    if (!o.sheets.empty()) {
        paths.push_back(o.sheets + "/fonts-frequent-syllables.png");
        paths.push_back(o.sheets + "/fonts-beyond-ks-x-1001.png");
    }
    for (const std::string& path : paths) check_output(path, o.replace);
}

void choose_final_sets(const std::vector<KoreanSource>& sources) {
    std::vector<SearchFont> fonts;
    for (size_t n = 0; n < sources.size(); ++n) fonts.push_back({KOREAN_FONTS[n].name, &sources[n], KOREAN_FONTS[n].form});
    FinalGroupings best = search_final_sets(fonts, FinalGroupings::of(driver_final_sets()), stdout);
    std::printf("best: all");
    for (uint8_t v : best.all) std::printf(" %d", v);
    std::printf("; nieun");
    for (uint8_t v : best.nieun) std::printf(" %d", v);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        if (int status = run_fontgen_command(argc - 1, argv + 1); status >= 0) return status;
    Options o;
    for (int k = 1; k < argc; ++k) {
        std::string a = argv[k];
        if (a == "--choose-final-sets") {
            o.choose_final_sets = true;
            continue;
        }
        if (a == "--replace") {
            o.replace = true;
            continue;
        }
        if (k + 1 >= argc) return usage();
        if (a == "--out") o.out = argv[++k];
        else if (a == "--sheets") o.sheets = argv[++k];
        else if (a == "--unifont") o.unifont = argv[++k];
        else if (a == "--consolefonts") o.consolefonts = argv[++k];
        else if (a == "--baekmuk") o.baekmuk = argv[++k];
        else return usage();
    }
    if (o.out.empty() == !o.choose_final_sets || (o.replace && o.out.empty())) return usage();
    try {
        if (!o.out.empty()) {
            std::filesystem::create_directories(o.out);
            if (!o.sheets.empty()) std::filesystem::create_directories(o.sheets);
            check_outputs(o);
        }
        Unifont unifont = read_cell_font(o.unifont);
        std::vector<KoreanSource> sources = korean_sources(o, unifont);
        if (o.choose_final_sets) {
            choose_final_sets(sources);
            return 0;
        }
        make_small_fonts(o, unifont);
        make_korean_fonts(o, sources);
        if (!o.sheets.empty()) make_contact_sheets(o, sources);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
