#include "sources.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>
#include <zlib.h>

std::map<uint32_t, UnifontGlyph> read_unifont(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::map<uint32_t, UnifontGlyph> font;
    std::string line;
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    while (std::getline(in, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        uint32_t code = uint32_t(std::stoul(line.substr(0, colon), nullptr, 16));
        std::string hex = line.substr(colon + 1);
        UnifontGlyph g;
        if (hex.size() == 64) {
            g.wide = true;
            for (size_t k = 0; k < 32; ++k) g.bits[k] = uint8_t(nibble(hex[2 * k]) << 4 | nibble(hex[2 * k + 1]));
        } else if (hex.size() == 32) {
            for (size_t r = 0; r < 16; ++r)
                g.bits[2 * r] = uint8_t(nibble(hex[2 * r]) << 4 | nibble(hex[2 * r + 1]));
        } else {
            continue;
        }
        font[code] = g;
    }
    return font;
}

std::optional<Glyph8> narrow_unifont(const std::map<uint32_t, UnifontGlyph>& font, uint32_t code) {
    auto it = font.find(code);
    if (it == font.end() || it->second.wide) return std::nullopt;
    Glyph8 g{};
    for (size_t r = 0; r < 16; ++r) g[r] = it->second.bits[2 * r];
    return g;
}

std::vector<uint8_t> read_gzip_file(const std::string& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot read " + path);
    std::vector<uint8_t> out;
    uint8_t buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    gzclose(f);
    if (n < 0) throw std::runtime_error("cannot decompress " + path);
    return out;
}

namespace {

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

// Decodes one UTF-8 sequence of a PSF2 Unicode table.
uint32_t utf8_at(const std::vector<uint8_t>& d, size_t& at) {
    uint8_t b = d[at++];
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    uint32_t cp = extra ? b & (0x3F >> extra) : b;
    for (int k = 0; k < extra && at < d.size(); ++k) cp = cp << 6 | (d[at++] & 0x3F);
    return cp;
}

}  // namespace

std::map<uint32_t, Glyph8> read_console_font(const std::string& path) {
    std::vector<uint8_t> d = read_gzip_file(path);
    std::map<uint32_t, Glyph8> font;
    auto bad = [&] { return std::runtime_error(path + ": not an 8 x 16 console font with a Unicode table"); };
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        size_t count = (d[2] & 1) ? 512 : 256, height = d[3];
        if (height != 16 || !(d[2] & 2) || d.size() < 4 + count * 16) throw bad();
        size_t at = 4 + count * 16;
        for (size_t g = 0; g < count && at + 1 < d.size(); ++g) {
            bool in_sequence = false;
            while (at + 1 < d.size()) {
                uint16_t u = uint16_t(d[at] | d[at + 1] << 8);
                at += 2;
                if (u == 0xFFFF) break;
                if (u == 0xFFFE) in_sequence = true;
                if (in_sequence || font.count(u)) continue;
                Glyph8 glyph;
                for (size_t r = 0; r < 16; ++r) glyph[r] = d[4 + g * 16 + r];
                font[u] = glyph;
            }
        }
        return font;
    }
    if (d.size() >= 32 && le32(d, 0) == 0x864AB572) {
        uint32_t header = le32(d, 8), flags = le32(d, 12), count = le32(d, 16), bytes = le32(d, 20);
        uint32_t height = le32(d, 24), width = le32(d, 28);
        if (height != 16 || width != 8 || bytes != 16 || !(flags & 1) || d.size() < header + size_t(count) * 16)
            throw bad();
        size_t at = header + size_t(count) * 16;
        for (uint32_t g = 0; g < count && at < d.size(); ++g) {
            bool in_sequence = false;
            while (at < d.size()) {
                if (d[at] == 0xFF) {
                    ++at;
                    break;
                }
                if (d[at] == 0xFE) {
                    ++at, in_sequence = true;
                    continue;
                }
                uint32_t u = utf8_at(d, at);
                if (in_sequence || font.count(u)) continue;
                Glyph8 glyph;
                for (size_t r = 0; r < 16; ++r) glyph[r] = d[header + g * 16 + r];
                font[u] = glyph;
            }
        }
        return font;
    }
    throw bad();
}
