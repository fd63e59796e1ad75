// fontgen compare: two fonts side by side, their differences marked.
#include <chrono>
#include <cstdio>

#include "commands/commands.h"
#include "commands/font_file.h"
#include "commands/output_file.h"
#include "commands/sheet_layout.h"
#include "legibility.h"

namespace {

// Settles the command line and the output's name before a font is read, then picks the characters,
// passes their codes to both readings and leaves drawing and counting to write_comparison.
// Differences are a result, not a fault: the status is 0 however many there are.
int run(const CommandLine& line) {
    auto started = std::chrono::steady_clock::now();
    if (line.words.size() != 2) throw UsageError("compare takes two fonts");
    std::optional<std::string> out = picture_output(line, "compare");
    const bool replace = line.flags.count("--replace") > 0;
    const int zoom = line.number("--zoom", 1, 8).value_or(2);
    const std::string &a = line.words[0], &b = line.words[1];
    check_not_input(*out, {a, b});
    check_output(*out, replace);
    // The first font's kind chooses the characters when none are named (an English font
    // against its source: the English font's characters).
    std::optional<DosFile> dos = read_dos_font(a);
    // The second font takes over only when it is a DOS font that is not Korean and the first is
    // Korean or no DOS font. With a Korean first and an English second the English one decides;
    // with two English fonts the first does.
    if (!dos || dos->form->kind == DosKind::korean) {
        std::optional<DosFile> other = read_dos_font(b);
        if (other && other->form->kind != DosKind::korean) dos = other;
    }
    std::vector<SheetPart> parts = sheet_parts(line, dos);
    std::vector<uint32_t> codes = codes_of(parts);
    SourceOptions options = source_options(line);
    ViewFont first = read_view_font(a, options, codes), second = read_view_font(b, options, codes);
    CompareFigures f = write_comparison(first, second, parts, line.flags.count("--differences") > 0, zoom, *out, replace);
    // The characters both fonts have, over which the mean is taken: of 100 shown, with 3 only in
    // the first, 2 only in the second and 1 in neither, 94 remain. It can be 0, hence the test
    // before the division.
    int both = f.shown - f.only_first - f.only_second - f.missing_both;
    std::printf("%s: %s characters, %s drawn otherwise", out->c_str(), with_commas(f.shown).c_str(),
                with_commas(f.differing).c_str());
    if (f.only_first || f.only_second)
        std::printf(" (%s only in %s, %s only in %s)", with_commas(f.only_first).c_str(), a.c_str(),
                    with_commas(f.only_second).c_str(), b.c_str());
    if (both > 0)
        std::printf("; differing pixels over the %s both have: mean %.2f, worst %d", with_commas(both).c_str(),
                    double(f.differing_pixels) / both, f.worst);
    // A worst of 0 means that no pixel differs, so there is no character to name. A Hangul
    // syllable is also printed as itself, by its index from U+AC00: U+AC01 has index 1.
    if (f.worst)
        std::printf(" (U+%04X%s)", unsigned(f.worst_code),
                    f.worst_code >= 0xAC00 && f.worst_code <= 0xD7A3 ? (" " + syllable_utf8(int(f.worst_code - 0xAC00))).c_str() : "");
    std::printf("; %.2f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    for (const ViewFont* v : {&first, &second})
        for (const std::string& note : v->notes) std::printf("  %s: %s\n", v->path.c_str(), note.c_str());
    return 0;
}

}  // namespace

int compare_command(int argc, char** argv) {
    std::set<std::string> values = READ_VALUE_OPTIONS, flags = READ_FLAG_OPTIONS;
    values.insert(SHEET_VALUE_OPTIONS.begin(), SHEET_VALUE_OPTIONS.end());
    flags.insert(SHEET_FLAG_OPTIONS.begin(), SHEET_FLAG_OPTIONS.end());
    values.insert({"-o", "--zoom"});
    flags.insert({"--replace", "--differences"});
    return run(CommandLine(argc, argv, values, flags));
}
