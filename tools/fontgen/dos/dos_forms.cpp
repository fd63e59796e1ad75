/*
 * Describes the known forms of raw DOS font files in one table and answers questions from it. A
 * form is found by its exact length in bytes or by a kind and a name, and a kind by a path's
 * extension. The pointers and references handed out lead into DOS_FORMS itself, so callers do not
 * free them.
 */
#include "dos/dos_forms.h"

#include <cctype>
#include <cstdio>

// Order matters: default_dos_form takes the first row of a kind. Lengths must stay distinct, or
// dos_form_of_length would never reach the later row. Except in 8set-long, the length is the glyph
// count times the bytes of a glyph, as in 400 * 32 = 12,800.
const std::vector<DosForm> DOS_FORMS = {
    {DosKind::korean, "10set", 12800, 32, 0xF1000, 400, "10 initial sets"},
    {DosKind::korean, "8set", 11520, 32, 0xF2000, 360, "8 initial sets"},
    {DosKind::korean, "8set-long", 15584, 32, 0xF2000, 360, "8 initial sets and 4,064 unread bytes"},
    {DosKind::korean, "composed", 29184, 32, 0xF3000, 912, "composed glyphs, two final sets"},
    {DosKind::english, "256", 4096, 16, 0xF4000, 256, "codes 0-255"},
    {DosKind::english, "128", 2048, 16, 0xF4000, 128, "codes 0-127"},
    {DosKind::lines, "lines", 320, 16, 0xF5000, 20, "line glyphs, codes 128-147"},
    {DosKind::symbols, "symbols", 37664, 32, 0xF6000, 1177, "symbol font, 1,177 glyphs"},
};

const DosForm* dos_form_of_length(uint64_t bytes) {
    for (const DosForm& f : DOS_FORMS)
        if (f.bytes == bytes) return &f;
    return nullptr;
}

// Accepts the length in digits as well as the name, so "8set" and "11520" find the same Korean
// form.
const DosForm* dos_form_named(DosKind kind, const std::string& name) {
    for (const DosForm& f : DOS_FORMS)
        if (f.kind == kind && (name == f.name || name == std::to_string(f.bytes))) return &f;
    return nullptr;
}

bool dos_kind_of_name(const std::string& path, DosKind& kind) {
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory, so "fonts.d/han" has no extension. kind
    // is left as it was whenever the result is false.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    // The cast is needed because toupper is undefined for negative char values.
    for (char& c : ext) c = char(std::toupper(uint8_t(c)));
    if (ext == "KOR") kind = DosKind::korean;
    else if (ext == "ENG") kind = DosKind::english;
    else if (ext == "LIN") kind = DosKind::lines;
    else if (ext == "GRF") kind = DosKind::symbols;
    else return false;
    return true;
}

const char* dos_kind_name(DosKind kind) {
    switch (kind) {
    case DosKind::korean: return "Korean font";
    case DosKind::english: return "English font";
    case DosKind::lines: return "line glyphs";
    case DosKind::symbols: return "symbol font";
    }
    return "";
}

std::string a_dos_kind(DosKind kind) {
    return std::string(kind == DosKind::english ? "an " : "a ") + dos_kind_name(kind);
}

std::string dos_form_names(DosKind kind) {
    std::string s;
    for (const DosForm& f : DOS_FORMS)
        if (f.kind == kind) s += (s.empty() ? "" : ", ") + std::string(f.name) + " (" + std::to_string(f.bytes) + " bytes)";
    return s;
}

const DosForm& default_dos_form(DosKind kind) {
    for (const DosForm& f : DOS_FORMS)
        if (f.kind == kind) return f;
    // Reached only by a kind that has no row in the table.
    return DOS_FORMS.front();
}

std::string raw_piece_name(const DosForm& form, uint32_t g) {
    char buf[64];
    const std::string n = form.name;
    if (n == "10set" || n == "8set" || n == "8set-long") {
        // The pieces follow one another: initials in sets of 20, four vowel sets of 22, four final
        // sets of 28. In 10set the vowels start at 200 and the finals at 288, so piece 210 is
        // vowel-set0-10. With 8 sets the finals end at 360, and piece 360 is unread-0.
        uint32_t initial_sets = n == "10set" ? 10 : 8, vowels = initial_sets * 20, finals = vowels + 88;
        if (g < vowels) std::snprintf(buf, sizeof buf, "initial-set%u-%u", g / 20, g % 20);
        else if (g < finals) std::snprintf(buf, sizeof buf, "vowel-set%u-%u", (g - vowels) / 22, (g - vowels) % 22);
        else if (g < finals + 112) std::snprintf(buf, sizeof buf, "final-set%u-%u", (g - finals) / 28, (g - finals) % 28);
        else std::snprintf(buf, sizeof buf, "unread-%u", g - finals - 112);
    } else if (n == "composed") {
        // 20 rows of 22, then 19 rows of 22, then two sets of 27. The second block counts its rows
        // from 1, as the final sets count their pieces: 440 is block2-i1-v0 and 858 is
        // final-set0-1.
        if (g < 440) std::snprintf(buf, sizeof buf, "block1-i%u-v%u", g / 22, g % 22);
        else if (g < 858) std::snprintf(buf, sizeof buf, "block2-i%u-v%u", (g - 440) / 22 + 1, (g - 440) % 22);
        else std::snprintf(buf, sizeof buf, "final-set%u-%u", (g - 858) / 27, (g - 858) % 27 + 1);
    } else if (form.kind == DosKind::english) {
        std::snprintf(buf, sizeof buf, "code-%u", g);
    } else if (form.kind == DosKind::lines) {
        std::snprintf(buf, sizeof buf, "code-%u", 128 + g);
    } else {
        std::snprintf(buf, sizeof buf, "glyph-%u", g);
    }
    return std::string("vek-") + n + "-" + buf;
}

// Written out by hand, so a length changed in DOS_FORMS has to be changed here too.
std::string dos_lengths_text() {
    return "Korean 12,800, 11,520, 15,584 or 29,184; English 2,048 or 4,096; line glyphs 320; symbols 37,664";
}
