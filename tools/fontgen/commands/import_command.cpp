// fontgen import: any font into a DOS font file, with the figures of how legibly a Korean font
// redraws its source.
#include <chrono>
#include <cstdio>

#include "commands/commands.h"
#include "commands/font_file.h"
#include "commands/output_file.h"
#include "dos/drawn_font.h"
#include "dos/make_dos_font.h"
#include "platform/dos_paths.h"

namespace {

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The form of the raw pieces the source has, the fullest first.
const DosForm* form_of_pieces(DosKind kind, const CellFont& cells) {
    // A form counts only if the source has a glyph at every code point from raw_base to raw_base +
    // glyphs() - 1; the inner loop stops at the first one absent. Of several such forms the one
    // with the most glyphs wins, and on a tie the earlier in DOS_FORMS stays. Null means that no
    // form of this kind is complete.
    const DosForm* best = nullptr;
    for (const DosForm& f : DOS_FORMS) {
        if (f.kind != kind) continue;
        bool all = true;
        for (uint32_t g = 0; g < f.glyphs() && all; ++g) all = cells.count(f.raw_base + g) > 0;
        if (all && (!best || f.glyphs() > best->glyphs())) best = &f;
    }
    return best;
}

// A loose source can have thousands of syllables misread by differing pixels; the terminal shows
// the first of them, --all-misread every one.
constexpr size_t MISREAD_SHOWN = 40;

// The 100.0 stands first so that the division is done in floating point: 9,000 identical of 11,172
// measured gives 80.6 %, where whole numbers would give 0 or 80.
void print_legibility(const Legibility& l, bool all_misread) {
    std::printf("  %s of %s syllables redrawn identical (%.1f %%), %d of %d without a final; differing pixels: "
                "mean %.2f, worst %d; misread %s",
                with_commas(l.identical).c_str(), with_commas(l.measured).c_str(), 100.0 * l.identical / l.measured,
                l.identical_without_final, l.without_final, l.mean(), l.worst, with_commas(int(l.misread.size())).c_str());
    if (l.drawn_alike_in_source) std::printf(" (%d drawn alike in the source)", l.drawn_alike_in_source);
    std::printf(", by the reading distance %s; strokes added %.2f, lost %.2f a syllable\n",
                with_commas(l.misread_by_reading).c_str(),
                l.per_syllable(l.stray_strokes), l.per_syllable(l.lost_strokes));
    if (l.misread.empty()) return;
    if (all_misread || l.misread.size() <= MISREAD_SHOWN) {
        std::printf("  misread: %s\n", misreadings_text(l.misread).c_str());
        return;
    }
    // With 50 misread syllables this prints the first 40 and "and 10 more". The early return above
    // guarantees more than MISREAD_SHOWN entries here, so neither the copy nor the subtraction can
    // run past the end.
    std::vector<Misreading> first(l.misread.begin(), l.misread.begin() + MISREAD_SHOWN);
    std::printf("  misread: %s ... and %s more (--all-misread lists them all)\n", misreadings_text(first).c_str(),
                with_commas(int(l.misread.size() - MISREAD_SHOWN)).c_str());
}

// Settles the kind from the output's name, brings the source into cells by code point, chooses a
// form, builds the bytes and writes them, and only then prints the report. Whatever throws before
// write_output therefore leaves the output unwritten. The many lines after it only tell what was
// done; none of them changes the file or the status.
int run(const CommandLine& line) {
    auto started = std::chrono::steady_clock::now();
    if (line.words.size() != 1) throw UsageError("import takes one source font");
    std::optional<std::string> out = line.value("-o");
    if (!out) throw UsageError("import needs -o NAME.KOR, NAME.ENG, VEK.LIN or VEK.GRF");
    DosKind kind;
    if (!dos_kind_of_name(*out, kind))
        throw UsageError("the output's name must end in .KOR (Korean), .ENG (English), .LIN (line glyphs) or .GRF (symbols)");
    const DosForm* form = nullptr;
    if (auto f = line.value("--form")) {
        // The form is looked up within the kind that the output's name gave, so a form of another
        // kind is refused with the list of those that fit.
        form = dos_form_named(kind, *f);
        if (!form) throw UsageError(a_dos_kind(kind) + " has the forms " + dos_form_names(kind));
    }
    const bool replace = line.flags.count("--replace") > 0;
    SourceOptions options = source_options(line);
    const std::string& source = line.words[0];
    check_not_input(*out, {source});
    check_output(*out, replace);
    // Has to be set before read_font, which gets these options and rasterises an outline font for
    // the wanted code points.
    options.read.wanted = wanted_code_points(kind);
    RasterFont font;
    FitReport fit;
    CellFont cells;
    bool from_dos = false;
    // A DOS font goes into another form (or kind) as the driver draws it.
    if (std::optional<DosFile> dos = read_dos_font(source)) {
        // For a DOS source only the format of the RasterFont is filled in, for the messages below.
        // Its notes and properties stay empty, so those parts of the report print nothing, and fit
        // stays as it was made because nothing is fitted.
        font.format = dos_description(*dos->form);
        from_dos = true;
        for (const NamedGlyph& g : drawn_glyphs(*dos->form, dos->bytes)) cells[g.code] = UnifontGlyph{g.wide, g.bits};
        // The raw pieces join the drawn glyphs in the same map, under their own code points. They
        // let form_of_pieces find the source's form again, and make_dos_font can then take them as
        // they are.
        for (const NamedGlyph& g : raw_pieces(*dos->form, dos->bytes)) cells[g.code] = UnifontGlyph{g.wide, g.bits};
    } else {
        font = read_font(source, options.read);
        cells = fit_to_cells(font, source, options.fit, fit);
    }
    const bool outline = font.format.rfind("outline", 0) == 0;
    // A format that begins with "outline" marks a font without a fixed size. The others, DOS fonts
    // included, are refused when --size is given instead of having it ignored; --baseline and
    // --threshold are not tested here.
    if (options.size_given && !outline)
        throw FontError(source + ": --size is for outline fonts; a " + font.format +
                        " font has the size it was drawn at (--scale scales it to 16 pixels)");
    // The form is chosen in a fixed order: --form, then the fullest set of raw pieces in the
    // source, then "composed" for a Korean font from an outline, then the kind's default. Each
    // step runs only while form is still null, so the order of these lines is the order of
    // precedence.
    if (!form) form = form_of_pieces(kind, cells);
    // An outline font draws every syllable in its own proportions; the composed-glyph form keeps
    // the most of it (its syllables without a final exactly), so that is its form unless asked.
    const bool form_chosen_for_outline = !form && outline && kind == DosKind::korean;
    if (form_chosen_for_outline) form = dos_form_named(kind, "composed");
    if (!form) form = &default_dos_form(kind);

    DosFontReport report;
    std::vector<uint8_t> bytes = make_dos_font(*form, cells, source, report);
    write_output(*out, bytes, replace);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf("%s: %s, from %s (%s%s)\n", out->c_str(), dos_description(*form).c_str(), base_name(source).c_str(),
                font.format.c_str(),
                fit.scaled ? (", scaled from " + std::to_string(font.pixel_height()) + " to 16 pixels").c_str() : "");
    for (const std::string& note : font.notes) std::printf("  %s\n", note.c_str());
    if (auto c = font.properties.find("COPYRIGHT"); c != font.properties.end() && !c->second.empty())
        std::printf("  copyright: %s\n", c->second.c_str());
    // The count covers all glyphs that were cut, while the code points listed are only the
    // examples the fitting kept. The hint about --size and --baseline is given for an outline font
    // only, since --size is refused for the others.
    if (fit.clipped) {
        std::printf("  %s glyphs reach beyond their 16-pixel cell and are cut:", with_commas(fit.clipped).c_str());
        for (uint32_t c : fit.clipped_examples) std::printf(" %s", code_point_name(c).c_str());
        std::printf("%s\n", outline ? " (--size or --baseline may fit them)" : "");
    }
    if (report.raw_taken)
        std::printf("  the source holds the raw pieces of this form and they draw every glyph it has: taken as they are\n");
    else if (report.raw_present)
        std::printf("  the source holds the raw pieces of this form, but %s of its glyphs are drawn otherwise by them "
                    "(edited?): made anew from its glyphs\n",
                    with_commas(report.raw_differing).c_str());
    if (kind == DosKind::korean) {
        std::printf("  the source has %s of the 11,172 syllables", with_commas(report.syllables).c_str());
        if (report.blank_syllables) std::printf(" (%s more are blank and taken as missing)", with_commas(report.blank_syllables).c_str());
        // When the raw pieces were taken as they are nothing was composed, so this remark and the
        // one on absent jamo are left out even if syllables are missing.
        std::printf("%s\n", report.syllables < 11172 && !report.raw_taken ? "; the others are composed from the pieces" : "");
        if (!report.absent_jamo.empty() && !report.raw_taken) {
            std::printf("  no syllable of the source has");
            for (const std::string& j : report.absent_jamo) std::printf(" %s,", j.c_str());
            std::printf(" so their pieces stay blank\n");
        }
        if (form_chosen_for_outline)
            std::printf("  composed glyphs, the form an outline font reads best in (--form 10set|8set chooses another)\n");
        if (report.legibility) print_legibility(*report.legibility, line.flags.count("--all-misread") > 0);
    } else {
        // Reads "all of the form's characters" when none is missing and "all but 3 of the form's
        // characters" when three are.
        std::printf("  the source has %s%s of the form's characters", report.missing ? "all but " : "all",
                    report.missing ? with_commas(report.missing).c_str() : "");
        if (report.missing) {
            std::printf(" (blank:");
            for (uint32_t c : report.missing_examples) std::printf(" %s", code_point_name(c).c_str());
            // The dots appear when more characters are missing than the examples name: 12 missing
            // with 8 examples prints eight code points and " ...".
            std::printf("%s)", report.missing > int(report.missing_examples.size()) ? " ..." : "");
        }
        std::printf("\n");
        if (report.cut && !report.raw_taken)
            std::printf("  %s glyphs are wider than 8 pixels and are cut to their middle 8 columns\n", with_commas(report.cut).c_str());
    }
    std::string name = base_name(*out);
    // The host's file system takes longer names than DOS does, so this is a note and no error; the
    // file has already been written under the name asked for.
    if (dos_name_of_host(name).empty())
        std::printf("  note: %s is not an 8.3 name, and the manager lists only those (for example %s)\n",
                    name.c_str(), kind == DosKind::korean ? "NANUM.KOR" : kind == DosKind::english ? "NANUM.ENG" : "VEK.GRF");
    if (!from_dos)
        std::printf("  the font made of it carries the source's licence\n");
    std::printf("  made in %.2f s\n", seconds);
    return 0;
}

}  // namespace

// The shared option sets are constants, also used by compare, so import adds its own options to
// copies of them.
int import_command(int argc, char** argv) {
    std::set<std::string> values = READ_VALUE_OPTIONS, flags = READ_FLAG_OPTIONS;
    values.insert({"-o", "--form"});
    flags.insert({"--replace", "--all-misread"});
    return run(CommandLine(argc, argv, values, flags));
}
