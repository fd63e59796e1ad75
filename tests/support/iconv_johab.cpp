/*
 * Converts whole strings between UTF-8 and JOHAB in one iconv call, with a descriptor opened for
 * each conversion.
 */
#include "support/iconv_johab.h"

#include <iconv.h>
#include <stdexcept>
#include <vector>

namespace {

std::string convert(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv_open ") + from + " -> " + to);
    // Four bytes of room per input byte, plus 16 so that even an empty text has a buffer.
    std::vector<char> out(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = out.data();
    size_t dst_left = out.size();
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    // Closing before the check keeps the descriptor from leaking when the throw follows.
    iconv_close(cd);
    if (r == size_t(-1)) throw std::runtime_error("iconv cannot convert the text");
    return std::string(out.data(), size_t(dst - out.data()));
}

}  // namespace

std::string utf8_to_johab(const std::string& utf8) { return convert("JOHAB", "UTF-8", utf8); }
std::string johab_to_utf8(const std::string& johab) { return convert("UTF-8", "JOHAB", johab); }
