// The codes of a bitmap font turned into Unicode code points through glibc's iconv: the X
// charset a BDF or PCF font names (CHARSET_REGISTRY-CHARSET_ENCODING), or an iconv charset the
// user names for a font that says none.
#pragma once

#include <cstdint>
#include <string>

class CodeMap {
public:
    // An X charset ("ISO10646-1", "KSC5601.1987-0", "ISO8859-2", ...). Throws FontError when
    // fontgen knows no way from it to Unicode.
    static CodeMap for_x_charset(const std::string& registry, const std::string& encoding, const std::string& path);
    // An iconv charset name ("CP437", "EUC-KR", ...); "UNICODE" for codes that are code points.
    static CodeMap for_iconv(const std::string& name, const std::string& path);

    CodeMap(const CodeMap&) = delete;
    CodeMap& operator=(const CodeMap&) = delete;
    CodeMap(CodeMap&& other) noexcept;
    ~CodeMap();

    // The code point of a font code (one byte below 0x100, else two: high byte first); 0 when
    // the charset has no such character.
    uint32_t unicode(uint32_t code) const;
    const std::string& name() const { return name_; }

private:
    CodeMap(std::string name, void* cd, uint32_t add) : name_(std::move(name)), cd_(cd), add_(add) {}
    std::string name_;
    void* cd_ = nullptr;  // iconv_t, nullptr for Unicode itself
    uint32_t add_ = 0;    // added to two-byte codes first (GL to GR bytes: 0x8080)
};
