/*
 * Turns a path and the reading options into glyphs by code point, whether the file is a DOS font
 * or of another format. read_dos_font decides which it is, and read_view_font follows that answer:
 * it takes a DOS font's glyphs as the driver draws them, or reads another font and fits it into
 * cells. source_options fills the settings for both of those last steps, reading and fitting.
 */
#include "commands/font_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#include "dos/drawn_font.h"

const std::set<std::string> READ_VALUE_OPTIONS = {"--size", "--baseline", "--threshold", "--encoding", "--face"};
const std::set<std::string> READ_FLAG_OPTIONS = {"--scale"};

SourceOptions source_options(const CommandLine& line) {
    SourceOptions o;
    if (auto size = line.number("--size", 4, 64)) o.read.size = *size, o.size_given = true;
    // The baseline is needed twice: by the reader and, as the ascent, by the fitting into cells.
    if (auto baseline = line.number("--baseline", 0, 64)) o.read.baseline = *baseline, o.fit.ascent = *baseline;
    if (auto t = line.value("--threshold")) {
        // "mono" sets only the reader's threshold, to 0, a value that a number on the command line
        // cannot give since those start at 1. The fitting then keeps its own default.
        if (*t == "mono") o.read.threshold = 0;
        else o.read.threshold = o.fit.threshold = *line.number("--threshold", 1, 255);
    }
    if (auto e = line.value("--encoding")) o.read.encoding = *e;
    if (auto face = line.number("--face", 0, 9999)) o.read.face = *face;
    o.fit.scale = line.flags.count("--scale") > 0;
    return o;
}

std::string dos_description(const DosForm& form) {
    return std::string(dos_kind_name(form.kind)) + ", " + with_commas(form.bytes) + " bytes (" + form.description + ")";
}

// The name has the first say and the length the second. With a DOS font's name a wrong length is
// an error; without one it only means another format, and the result is empty. The variable named
// holds a kind only when dos_name is true.
std::optional<DosFile> read_dos_font(const std::string& path) {
    DosKind named;
    const bool dos_name = dos_kind_of_name(path, named);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) throw FontError("cannot read " + path + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw FontError("cannot read " + path + ": it is a directory, not a font file");
    const DosForm* form = dos_form_of_length(uint64_t(st.st_size));
    if (dos_name && (!form || form->kind != named))
        throw FontError(path + ": " + a_dos_kind(named) + " of " + with_commas(st.st_size) +
                        " bytes; the manager takes one of " + dos_form_names(named));
    if (!dos_name && !form) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    DosFile f{form, std::vector<uint8_t>(form->bytes)};
    in.read(reinterpret_cast<char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
    if (!in || in.gcount() != std::streamsize(f.bytes.size()))
        throw FontError("cannot read " + path + ": " + (errno ? std::strerror(errno) : "read error"));
    // Only a file without a DOS font's name is tested for the opening bytes of other formats; a
    // DOS name with a fitting length settles the matter. The 16 bytes copied here require every
    // form to be at least that long.
    if (!dos_name) {
        // A file of a DOS font's length may still be a font of another format.
        std::vector<uint8_t> head(f.bytes.begin(), f.bytes.begin() + 16);
        if (looks_like_outline(head) || std::memcmp(head.data(), "STARTFONT", 9) == 0 || std::memcmp(head.data(), "\1fcp", 4) == 0 ||
            (head[0] == 0x1F && head[1] == 0x8B) || (head[0] == 0x36 && head[1] == 0x04) ||
            std::memcmp(head.data(), "\x72\xb5\x4a\x86", 4) == 0)
            return std::nullopt;
    }
    return f;
}

ViewFont read_view_font(const std::string& path, const SourceOptions& options, const std::vector<uint32_t>& wanted) {
    ViewFont v;
    v.path = path;
    v.dos = read_dos_font(path);
    if (v.dos) {
        v.description = dos_description(*v.dos->form);
        for (const NamedGlyph& g : drawn_glyphs(*v.dos->form, v.dos->bytes)) v.glyphs[g.code] = UnifontGlyph{g.wide, g.bits};
        return v;
    }
    // The options are shared by both fonts of a comparison, so the wanted code points go into a
    // copy.
    ReadOptions read = options.read;
    read.wanted = wanted;
    RasterFont font = read_font(path, read);
    FitReport fit;
    v.glyphs = fit_to_cells(font, path, options.fit, fit);
    v.description = font.format + ", " + with_commas(long(font.glyphs.size())) + " glyphs";
    v.notes = font.notes;
    if (fit.clipped) v.notes.push_back(with_commas(fit.clipped) + " glyphs reach beyond their 16-pixel cell and are cut");
    return v;
}
