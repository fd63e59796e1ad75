// fontgen sheet: a font's glyphs as a labelled contact sheet.
#include <chrono>
#include <cstdio>

#include "commands/commands.h"
#include "commands/font_file.h"
#include "commands/output_file.h"
#include "commands/sheet_layout.h"
#include "picture/picture.h"
#include "sources.h"

namespace {

// Takes one of two routes after the shared checks: --plain returns from inside its own branch, and
// what follows is the labelled sheet. Wrong usage throws UsageError.
int run(const CommandLine& line) {
    auto started = std::chrono::steady_clock::now();
    if (line.words.size() != 1) throw UsageError("sheet takes one font");
    std::optional<std::string> out = picture_output(line, "sheet");
    const bool replace = line.flags.count("--replace") > 0;
    const int zoom = line.number("--zoom", 1, 8).value_or(2);
    const std::string& path = line.words[0];
    // Both checks come before the font is read and drawn, so a bad output path costs no work. The
    // first holds with --replace as well, which check_output alone would let through.
    check_not_input(*out, {path});
    check_output(*out, replace);
    std::optional<DosFile> dos = read_dos_font(path);
    if (line.has("--plain")) {
        std::optional<std::string> text = line.value("--text");
        if (!text || text->empty()) throw UsageError("--plain draws a text: give --text TEXT");
        if (line.has("--ks") || line.has("--page")) throw UsageError("--plain draws only the text of --text");
        const int per_line = line.number("--per-line", 1, 1000).value_or(24);
        // Nothing here drops repeats or line breaks, so the count printed for a plain text
        // includes them; the sheet's count further down takes each code once.
        std::vector<uint32_t> codes = code_points(*text);
        ViewFont font;
        if (line.has("--unscaled")) {
            // A bitmap font of fewer rows (Baekmuk's 15-row fonts) as fontgen --out takes it:
            // on its own baseline in the 16-row cell.
            font.path = path;
            font.description = "bitmap font, unscaled";
            for (const auto& [code, glyph] : read_cell_font(path)) font.glyphs[code] = glyph;
        } else {
            font = read_view_font(path, source_options(line), codes);
        }
        write_plain_text(font, *text, per_line, zoom, *out, replace);
        std::printf("%s: %s characters of %s (%s) in plain lines of %d; %.2f s\n", out->c_str(),
                    with_commas(long(codes.size())).c_str(), path.c_str(), font.description.c_str(), per_line,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        return 0;
    }
    // Reached only without --plain. When both options are given, the message names --unscaled.
    if (line.has("--unscaled") || line.has("--per-line"))
        throw UsageError(std::string(line.has("--unscaled") ? "--unscaled" : "--per-line") + " is for --plain text");
    // The parts have to exist before the font is read, because read_view_font is told which codes
    // are wanted.
    std::vector<SheetPart> parts = sheet_parts(line, dos);
    ViewFont font = read_view_font(path, source_options(line), codes_of(parts));
    write_sheet(font, parts, zoom, *out, replace);
    std::vector<uint32_t> codes = codes_of(parts);
    // count gives 0 or 1 and codes holds no repeats, so the codes without a glyph are the
    // difference: 2,350 codes of which 2,300 are found leave 50.
    size_t drawn = 0;
    for (uint32_t c : codes) drawn += font.glyphs.count(c);
    std::printf("%s: %s characters of %s (%s), %s of them without a glyph; %.2f s\n", out->c_str(),
                with_commas(long(codes.size())).c_str(), path.c_str(), font.description.c_str(),
                with_commas(long(codes.size() - drawn)).c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    for (const std::string& note : font.notes) std::printf("  %s\n", note.c_str());
    return 0;
}

}  // namespace

// Joins the options for reading a font, those that choose characters and the command's own. An
// option followed by a value belongs in values and a bare one in flags.
int sheet_command(int argc, char** argv) {
    std::set<std::string> values = READ_VALUE_OPTIONS, flags = READ_FLAG_OPTIONS;
    values.insert(SHEET_VALUE_OPTIONS.begin(), SHEET_VALUE_OPTIONS.end());
    flags.insert(SHEET_FLAG_OPTIONS.begin(), SHEET_FLAG_OPTIONS.end());
    values.insert({"-o", "--zoom", "--per-line"});
    flags.insert({"--replace", "--plain", "--unscaled"});
    return run(CommandLine(argc, argv, values, flags));
}
