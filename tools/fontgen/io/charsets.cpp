/*
 * Turns character codes of a font's own charset into Unicode, one code at a time. A CodeMap either
 * passes codes through unchanged or owns an open iconv converter to UTF-32LE, which it closes when
 * destroyed. x_font_code_map chooses the map from the reader's encoding option or, without one,
 * from the font's charset properties. An unknown charset throws when the map is made; a code
 * without a character only gives 0 when it is asked for.
 */
#include "io/charsets.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iconv.h>

#include "io/font_readers.h"

namespace {

std::string upper(std::string s) {
    // The cast matters: toupper is undefined for the negative values a plain char can hold.
    for (char& c : s) c = char(std::toupper(uint8_t(c)));
    return s;
}

}  // namespace

CodeMap CodeMap::for_iconv(const std::string& name, const std::string& path) {
    if (upper(name) == "UNICODE") return CodeMap("Unicode", nullptr, 0);
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    // iconv_open reports failure as -1, not null; null is kept in CodeMap to mean Unicode.
    if (cd == iconv_t(-1)) throw FontError(path + ": iconv knows no charset named " + name);
    return CodeMap(name, cd, 0);
}

CodeMap CodeMap::for_x_charset(const std::string& registry_in, const std::string& encoding_in, const std::string& path) {
    std::string registry = upper(registry_in), encoding = upper(encoding_in);
    // The codes of ISO 8859-1 equal the first 256 of Unicode, so they need no converter.
    if (registry == "ISO10646" || (registry == "ISO8859" && encoding == "1")) return CodeMap("Unicode", nullptr, 0);
    struct Known {
        const char *registry, *encoding, *iconv;
        uint32_t add;
    };
    // The X names of the charsets of the Korean, Chinese and Japanese bitmap fonts: GL bytes
    // (the "-0" encodings) are the EUC codes less 0x8080.
    static const Known KNOWN[] = {
        {"KSC5601.1987", "0", "EUC-KR", 0x8080}, {"KSC5601.1987", "1", "EUC-KR", 0},
        {"KSX1001.1997", "0", "EUC-KR", 0x8080}, {"KSC5601.1992", "3", "JOHAB", 0},
        {"JISX0208.1983", "0", "EUC-JP", 0x8080}, {"JISX0208.1990", "0", "EUC-JP", 0x8080},
        {"GB2312.1980", "0", "EUC-CN", 0x8080}, {"BIG5", "0", "BIG5", 0},
        {"KOI8", "R", "KOI8-R", 0}, {"KOI8", "U", "KOI8-U", 0},
        {"MICROSOFT", "CP1251", "CP1251", 0}, {"MICROSOFT", "CP1252", "CP1252", 0},
        {"IBM", "CP437", "CP437", 0},
    };
    std::string iconv_name;
    uint32_t add = 0;
    for (const Known& k : KNOWN)
        if (registry == k.registry && encoding == k.encoding) iconv_name = k.iconv, add = k.add;
    if (iconv_name.empty() && registry == "ISO8859") iconv_name = "ISO-8859-" + encoding;
    // A pair not in the table is tried as an iconv name of its own, registry and encoding joined
    // by a hyphen.
    if (iconv_name.empty()) iconv_name = registry + "-" + encoding;
    iconv_t cd = iconv_open("UTF-32LE", iconv_name.c_str());
    if (cd == iconv_t(-1))
        throw FontError(path + ": its characters are coded in the X charset " + registry_in + "-" + encoding_in +
                        ", which fontgen cannot turn into Unicode; name its iconv charset with --encoding");
    return CodeMap(registry_in + "-" + encoding_in, cd, add);
}

// The source gives up its converter, or both destructors would close it. With null it would pass
// codes through as Unicode, so a moved-from map must not be asked.
CodeMap::CodeMap(CodeMap&& other) noexcept : name_(std::move(other.name_)), cd_(other.cd_), add_(other.add_) {
    other.cd_ = nullptr;
}

CodeMap::~CodeMap() {
    if (cd_) iconv_close(iconv_t(cd_));
}

uint32_t CodeMap::unicode(uint32_t code) const {
    if (!cd_) return code;
    char in[2];
    size_t in_left;
    if (code < 0x100) {
        in[0] = char(code), in_left = 1;
    } else {
        if (code > 0xFFFF) return 0;
        // For KSC5601.1987-0 the code 0x3021 becomes 0xB0A1, the EUC-KR bytes of 가. One-byte codes
        // are left as they are.
        code += add_;
        in[0] = char(code >> 8), in[1] = char(code), in_left = 2;
    }
    unsigned char out[8];
    char *ip = in, *op = reinterpret_cast<char*>(out);
    size_t out_left = sizeof out;
    // Resets the converter, so that a code that failed before cannot affect this one.
    iconv(iconv_t(cd_), nullptr, nullptr, nullptr, nullptr);
    // The whole code must be used up and give exactly one character, four bytes of UTF-32;
    // anything else counts as no character.
    if (iconv(iconv_t(cd_), &ip, &in_left, &op, &out_left) == size_t(-1) || in_left || out_left != 4) return 0;
    return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
}

CodeMap x_font_code_map(RasterFont& font, const ReadOptions& options, const std::string& path) {
    auto registry = font.properties.find("CHARSET_REGISTRY"), encoding = font.properties.find("CHARSET_ENCODING");
    if (registry == font.properties.end() && options.encoding.empty())
        font.notes.push_back("the font names no charset: its codes are taken as Unicode (--encoding names another)");
    if (registry != font.properties.end() && encoding != font.properties.end() && options.encoding.empty())
        return CodeMap::for_x_charset(registry->second, encoding->second, path);
    return CodeMap::for_iconv(options.encoding.empty() ? "UNICODE" : options.encoding, path);
}

int x_font_property_number(const RasterFont& font, const char* name, const std::string& path) {
    // Throws std::out_of_range when the property is absent, so callers look for it first, as
    // read_bdf does.
    const std::string& text = font.properties.at(name);
    char* end = nullptr;
    errno = 0;
    // strtol would skip leading blanks and take a plus sign; testing the first character refuses
    // both, and the empty text.
    bool starts_well = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-');
    long v = starts_well ? std::strtol(text.c_str(), &end, 10) : 0;
    // *end is read only after strtol has set it. It refuses trailing text such as 16px and a lone
    // minus sign; errno catches overflow.
    if (!starts_well || *end || errno || v < -1000000 || v > 1000000)
        throw FontError(path + ": its " + name + " is '" + text + "', no number of pixels (damaged?)");
    return int(v);
}
