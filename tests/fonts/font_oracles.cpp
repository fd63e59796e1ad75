/*
 * Gives the font tests both sides of their comparisons: what the driver draws, and what GNU
 * Unifont and iconv say about the same character. Pictures from either side share one layout, 32
 * bytes with each row's left byte before its right, so pixel_difference can compare them byte by
 * byte. A font file that cannot be opened throws instead of passing as empty data.
 */
#include "font_oracles.h"

#include <bit>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <stdexcept>

#include "screen/driver_calls.h"
#include "support/machine.h"

const std::map<uint32_t, UnifontEntry>& unifont() {
    static const std::map<uint32_t, UnifontEntry> font = [] {
        std::map<uint32_t, UnifontEntry> f;
        std::ifstream in("/usr/share/unifont/unifont.hex");
        if (!in) throw std::runtime_error("GNU Unifont is not installed");
        std::string line;
        while (std::getline(in, line)) {
            size_t colon = line.find(':');
            std::string hex = line.substr(colon + 1);
            UnifontEntry e{hex.size() == 64, {}};
            for (size_t k = 0; k < hex.size() / 2; ++k) {
                uint8_t b = uint8_t(std::stoul(hex.substr(2 * k, 2), nullptr, 16));
                // A wide glyph has 64 hex digits, two bytes a row. A narrow one has one byte a
                // row, so its byte 3 goes to bits[6] and the right half stays zero.
                e.bits[e.wide ? k : 2 * k] = b;
            }
            f[uint32_t(std::stoul(line.substr(0, colon), nullptr, 16))] = e;
        }
        return f;
    }();
    return font;
}

std::string utf8_of(uint32_t c) {
    if (c < 0x80) return std::string(1, char(c));
    if (c < 0x800) return {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    return {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
}

uint32_t ks_unicode(int row, int col) {
    iconv_t cd = iconv_open("UTF-32LE", "EUC-KR");
    char in[2] = {char(0xA0 + row), char(0xA0 + col)};
    unsigned char out[8] = {};
    char *ip = in, *op = reinterpret_cast<char*>(out);
    size_t il = 2, ol = sizeof out;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // A position without a character does not convert and gives 0, for which the picker test
    // expects a blank cell.
    if (r == size_t(-1)) return 0;
    return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16;
}

// The low byte of code is the first of the pair: in 0x80D4, D4 leads.
Picture draw_two_byte(uint16_t code) {
    drv_put_hangul(0, 0, code);
    Picture p{};
    auto left = cell(0, 0), right = cell(1, 0);
    for (size_t r = 0; r < 16; ++r) p[2 * r] = left[r], p[2 * r + 1] = right[r];
    return p;
}

std::vector<uint8_t> built_font(const std::string& name) {
    std::ifstream in(std::string(VEK_HOME_DIR) + "/" + name, std::ios::binary);
    if (!in) throw std::runtime_error(name + " is not built in " VEK_HOME_DIR);
    std::stringstream s;
    s << in.rdbuf();
    std::string t = s.str();
    return std::vector<uint8_t>(t.begin(), t.end());
}

int pixel_difference(const Picture& a, const Picture& b) {
    int n = 0;
    for (size_t k = 0; k < 32; ++k) n += std::popcount(unsigned(a[k] ^ b[k]));
    return n;
}
