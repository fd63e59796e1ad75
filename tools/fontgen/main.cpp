// fontgen: builds the fonts of a ready vekhome directory from free fonts in Debian packages
// (GNU Unifont, the console fonts) and reports how faithfully the driver redraws each Korean
// font's source.
//   fontgen --out DIR [--unifont FILE] [--consolefonts DIR] [--baekmuk DIR]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <unistd.h>
#include <vector>

#include "fidelity.h"
#include "korean_forms.h"
#include "small_fonts.h"
#include "sources.h"
#include "styles.h"

namespace {

void write_file(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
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
    std::fprintf(stderr, "usage: fontgen --out DIR [--unifont FILE] [--consolefonts DIR] [--baekmuk DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, unifont_path = "/usr/share/unifont/unifont.hex", console_dir = "/usr/share/consolefonts",
                     baekmuk_dir = "/usr/share/fonts/X11/75dpi";
    for (int k = 1; k < argc; ++k) {
        std::string a = argv[k];
        if (k + 1 >= argc) return usage();
        if (a == "--out") out = argv[++k];
        else if (a == "--unifont") unifont_path = argv[++k];
        else if (a == "--consolefonts") console_dir = argv[++k];
        else if (a == "--baekmuk") baekmuk_dir = argv[++k];
        else return usage();
    }
    if (out.empty()) return usage();
    try {
        std::filesystem::create_directories(out);
        Unifont unifont = read_unifont(unifont_path);
        ConsoleFont vga = read_console_font(console_dir + "/Lat15-VGA16.psf.gz");
        for (const EnglishFont& e : ENGLISH_FONTS) {
            ConsoleFont console = read_console_font(console_dir + "/" + e.console_font + ".psf.gz");
            write_file(out, e.name, build_english_font(console, unifont, e.full));
            std::printf("%-12s %5d bytes  %s\n", e.name, e.full ? 4096 : 2048, e.console_font);
        }
        write_file(out, "VEK.LIN", build_line_glyphs(vga, unifont));
        std::printf("%-12s %5d bytes  line glyphs of Lat15-VGA16\n", "VEK.LIN", 320);
        int missing = 0;
        write_file(out, "VEK.GRF", build_symbol_font(unifont, missing));
        std::printf("%-12s %5d bytes  symbols of GNU Unifont (%d characters without a glyph)\n", "VEK.GRF", 37664,
                    missing);

        // The Korean fonts are taken apart side by side, then each goes through the loader.
        auto started = std::chrono::steady_clock::now();
        KoreanSource regular = unifont_korean_source(unifont);
        std::vector<KoreanSource> sources;
        for (const KoreanFont& k : KOREAN_FONTS)
            sources.push_back(k.baekmuk ? baekmuk_korean_source(read_pcf_font(baekmuk_dir + "/" + k.baekmuk + ".pcf.gz"))
                                        : styled(regular, k.style));
        std::vector<std::future<std::vector<uint8_t>>> built;
        for (size_t n = 0; n < sources.size(); ++n)
            built.push_back(std::async(std::launch::async,
                                       [&, n] { return build_korean_font(sources[n], KOREAN_FONTS[n].form); }));
        for (size_t n = 0; n < sources.size(); ++n) {
            const KoreanFont& k = KOREAN_FONTS[n];
            std::vector<uint8_t> bytes = built[n].get();
            write_file(out, k.name, bytes);
            Legibility f = measure_font_file(out, k.name, sources[n]);
            std::string alike = f.drawn_alike_in_source
                                    ? " (" + std::to_string(f.drawn_alike_in_source) + " drawn alike in the source)"
                                    : "";
            std::string from = k.baekmuk ? std::string("Baekmuk ") + k.baekmuk : std::string("Unifont ") + style_name(k.style);
            std::printf("%-12s %5zu bytes  %-19s %5d of %5d syllables identical (%.1f %%), "
                        "%d of %d without a final; differing pixels: mean %.2f, worst %d; misread %zu%s\n",
                        k.name, bytes.size(), from.c_str(), f.identical, f.measured,
                        100.0 * f.identical / f.measured, f.identical_without_final, f.without_final, f.mean(), f.worst,
                        f.misread.size(), alike.c_str());
            if (!f.misread.empty()) std::printf("%-12s misread: %s\n", k.name, misreadings_text(f.misread).c_str());
        }
        std::printf("Korean fonts made and measured in %.1f s\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
