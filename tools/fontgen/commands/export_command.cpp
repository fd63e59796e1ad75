// fontgen export: a DOS font as a BDF, .hex or PSF 2 font of today: what it draws under
// Unicode code points, and its raw pieces, so that import makes the same file of it again.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <sys/stat.h>

#include "commands/commands.h"
#include "commands/font_file.h"
#include "commands/output_file.h"
#include "dos/drawn_font.h"
#include "io/font_writers.h"

namespace {

// The part after the last dot, in lower case: "A.BDF" gives "bdf". A dot with a slash after it
// belongs to a directory, so "fonts.d/a" gives "". The cast to uint8_t matters because tolower is
// undefined for a negative char.
std::string lower_extension(const std::string& path) {
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return "";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = char(std::tolower(uint8_t(c)));
    return ext;
}

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts the name at its first dot, unlike lower_extension, and turns what is neither letter nor
// digit into an underscore: "fonts/my-font.v2.kor" becomes "MY_FONT". A name that begins with a
// dot leaves nothing, and then "VEK" stands in.
std::string family_of(const std::string& path) {
    std::string name = base_name(path);
    name = name.substr(0, name.find('.'));
    std::string out;
    for (char c : name) out += std::isalnum(uint8_t(c)) ? char(std::toupper(uint8_t(c))) : '_';
    return out.empty() ? "VEK" : out;
}

// What the drawn glyphs are, for the report: "11,172 syllables and 51 jamo".
std::string what_is_drawn(const DosForm& form, const std::vector<NamedGlyph>& drawn) {
    if (form.kind != DosKind::korean) return with_commas(long(drawn.size())) + " characters";
    long syllables = 0;
    // The comparison adds 1 for a code point in the Hangul syllable block and 0 otherwise; in a
    // Korean font the remaining glyphs are reported as jamo.
    for (const NamedGlyph& g : drawn) syllables += g.code >= 0xAC00 && g.code <= 0xD7A3;
    return with_commas(syllables) + " syllables and " + with_commas(long(drawn.size()) - syllables) + " jamo";
}

// Checks the words, the format and the output before reading the font, gathers the glyphs and the
// properties in an OutFont, and writes that in the format the extension chose. The report comes
// last, so it is printed only once write_output has returned.
int run(const CommandLine& line) {
    auto started = std::chrono::steady_clock::now();
    if (line.words.size() != 1) throw UsageError("export takes one DOS font");
    std::optional<std::string> out = line.value("-o");
    if (!out) throw UsageError("export needs -o NAME.bdf, NAME.hex or NAME.psf");
    const std::string format = lower_extension(*out);
    if (format != "bdf" && format != "hex" && format != "psf")
        throw UsageError("the output's name must end in .bdf, .hex or .psf (PSF 2)");
    const bool replace = line.flags.count("--replace") > 0, pieces = !line.flags.count("--no-pieces");
    const std::string& path = line.words[0];
    check_not_input(*out, {path});
    check_output(*out, replace);
    std::optional<DosFile> dos = read_dos_font(path);
    if (!dos) {
        // read_dos_font gives back no length when it finds no DOS font, so the file is asked for
        // its size again for the message.
        struct stat st;
        stat(path.c_str(), &st);
        throw FontError(path + ": " + with_commas(st.st_size) + " bytes, the length of no DOS font (" + dos_lengths_text() +
                        " bytes)");
    }
    const DosForm& form = *dos->form;
    OutFont font;
    font.family = family_of(path);
    std::vector<NamedGlyph> drawn = drawn_glyphs(form, dos->bytes);
    // A copy, because the raw pieces are appended to font.glyphs below while the report still
    // counts the drawn glyphs alone.
    font.glyphs = drawn;
    font.comments = {"Exported by vekfont's fontgen from " + base_name(path) + ": " + dos_description(form) + ".",
                     "Each character as the manager's driver draws it, under its Unicode code point."};
    font.properties = {{"VEK_FORM", form.name}, {"VEK_FILE_BYTES", std::to_string(form.bytes)}};
    // The raw pieces go after the drawn glyphs, under consecutive code points from form.raw_base.
    // That is where form_of_pieces in the import command looks for them, so the base and the
    // numbering have to stay the same on both sides. The two properties record the first code
    // point and the count.
    if (pieces) {
        std::vector<NamedGlyph> raw = raw_pieces(form, dos->bytes);
        font.glyphs.insert(font.glyphs.end(), raw.begin(), raw.end());
        font.comments.push_back("The file's own glyphs (raw pieces) follow under the private-use code points from " +
                                code_point_name(form.raw_base) + ", named by their place in the file;");
        font.comments.push_back("fontgen import takes them as they are, so that the same file comes back.");
        font.properties.push_back({"VEK_RAW_PIECES_FIRST", std::to_string(form.raw_base)});
        font.properties.push_back({"VEK_RAW_PIECES", std::to_string(form.glyphs())});
    }
    if (format == "bdf") write_output(*out, bdf_text(font), replace);
    else if (format == "hex") write_output(*out, hex_text(font), replace);
    else write_output(*out, psf2_bytes(font), replace);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %s of %s (%s) as the driver draws them", out->c_str(), what_is_drawn(form, drawn).c_str(),
                base_name(path).c_str(), dos_description(form).c_str());
    // The range printed includes its last code point, hence the minus 1: 256 pieces from U+E000
    // would end at U+E0FF.
    if (pieces)
        std::printf(", and its %s raw pieces (%s-%s)", with_commas(form.glyphs()).c_str(), code_point_name(form.raw_base).c_str(),
                    code_point_name(form.raw_base + form.glyphs() - 1).c_str());
    std::printf("; %.2f s\n", seconds);
    return 0;
}

}  // namespace

int export_command(int argc, char** argv) {
    return run(CommandLine(argc, argv, {"-o"}, {"--replace", "--no-pieces"}));
}
