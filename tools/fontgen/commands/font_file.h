// A font named on the command line, either a DOS font file (known by its .KOR, .ENG, .LIN or
// .GRF name, or by its length when it is no other font) or any font fontgen reads, with the
// options that say how to read it.
#pragma once

#include <string>
#include <vector>

#include "commands/command_line.h"
#include "dos/dos_forms.h"
#include "io/font_readers.h"
#include "io/named_glyph.h"

// The reading options of import, sheet and compare: --size, --baseline, --threshold,
// --scale, --encoding, --face.
extern const std::set<std::string> READ_VALUE_OPTIONS, READ_FLAG_OPTIONS;
struct SourceOptions {
    ReadOptions read;
    FitOptions fit;
    bool size_given = false;
};
SourceOptions source_options(const CommandLine& line);

struct DosFile {
    const DosForm* form;
    std::vector<uint8_t> bytes;
};
// The DOS font at path, or nothing when it is no DOS font; throws FontError for a file with a
// DOS font's name whose length is none of its kind's, or that cannot be read.
std::optional<DosFile> read_dos_font(const std::string& path);

// Any font as the glyphs it draws by code point: a DOS font as the driver draws it, another
// font fitted into 16-pixel cells.
struct ViewFont {
    std::string path, description;
    std::optional<DosFile> dos;
    CellFont glyphs;
    std::vector<std::string> notes;
};
// wanted: what an outline font is rasterised for.
ViewFont read_view_font(const std::string& path, const SourceOptions& options, const std::vector<uint32_t>& wanted);

// "Korean font, 12,800 bytes (10 initial sets)".
std::string dos_description(const DosForm& form);
