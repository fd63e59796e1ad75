// fontgen sheet: a font's glyphs as a labelled contact sheet.
#include <chrono>
#include <cstdio>

#include "commands/commands.h"
#include "commands/font_file.h"
#include "commands/output_file.h"
#include "commands/sheet_layout.h"

namespace {

int run(const CommandLine& line) {
    auto started = std::chrono::steady_clock::now();
    if (line.words.size() != 1) throw UsageError("sheet takes one font");
    std::optional<std::string> out = picture_output(line, "sheet");
    const bool replace = line.flags.count("--replace") > 0;
    const int zoom = line.number("--zoom", 1, 8).value_or(2);
    const std::string& path = line.words[0];
    check_not_input(*out, {path});
    check_output(*out, replace);
    std::optional<DosFile> dos = read_dos_font(path);
    std::vector<SheetPart> parts = sheet_parts(line, dos);
    ViewFont font = read_view_font(path, source_options(line), codes_of(parts));
    write_sheet(font, parts, zoom, *out, replace);
    std::vector<uint32_t> codes = codes_of(parts);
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

int sheet_command(int argc, char** argv) {
    std::set<std::string> values = READ_VALUE_OPTIONS, flags = READ_FLAG_OPTIONS;
    values.insert(SHEET_VALUE_OPTIONS.begin(), SHEET_VALUE_OPTIONS.end());
    flags.insert(SHEET_FLAG_OPTIONS.begin(), SHEET_FLAG_OPTIONS.end());
    values.insert({"-o", "--zoom"});
    flags.insert("--replace");
    return run(CommandLine(argc, argv, values, flags));
}
