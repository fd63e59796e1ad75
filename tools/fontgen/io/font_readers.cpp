/*
 * Loads a font file whole, inflates it when it starts with the gzip signature, and hands the bytes
 * to the reader whose format they show. read_font goes through read_font_bytes first, so each
 * format may arrive compressed. Fixed signatures are tried before the .hex text, which has none
 * and is judged by its first meaningful line. Problems leave as FontError.
 */
#include "io/font_readers.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <zlib.h>

namespace {

// Bounds both the size on disk and the size after decompression.
constexpr size_t MAX_FONT_BYTES = size_t(256) << 20;

std::vector<uint8_t> gunzip(const std::vector<uint8_t>& in, const std::string& path) {
    z_stream z{};
    // 15 is zlib's largest window; adding 32 makes it detect a gzip or zlib header by itself.
    if (inflateInit2(&z, 15 + 32) != Z_OK) throw FontError(path + ": cannot start decompressing");
    std::vector<uint8_t> out;
    uint8_t buf[65536];
    z.next_in = const_cast<Bytef*>(in.data());
    // The cast loses nothing, because read_font_bytes has already refused input above
    // MAX_FONT_BYTES.
    z.avail_in = uInt(in.size());
    int r = Z_OK;
    while (r != Z_STREAM_END) {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        r = inflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END) {
            inflateEnd(&z);
            throw FontError(path + ": the gzip data is damaged or cut short");
        }
        out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
        // Tested after each piece of at most 64 KiB, so a small file that expands enormously is
        // stopped just past the limit.
        if (out.size() > MAX_FONT_BYTES) {
            inflateEnd(&z);
            throw FontError(path + ": decompresses to more than 256 MiB; no font is that large");
        }
        // Input used up with room left in buf means the stream wanted more. A full buf may still
        // have output pending, so then the loop goes on.
        if (r == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
            inflateEnd(&z);
            throw FontError(path + ": the gzip data is cut short");
        }
    }
    inflateEnd(&z);
    return out;
}

bool starts_with(const std::vector<uint8_t>& d, const char* s, size_t n) {
    return d.size() >= n && std::memcmp(d.data(), s, n) == 0;
}

// The first line that is neither blank nor a # comment decides: 4 to 8 hex digits, a colon, then
// only hex digits, as in "0041:0018".
bool looks_like_hex(const std::vector<uint8_t>& d) {
    size_t at = 0;
    while (at < d.size()) {
        size_t end = at;
        while (end < d.size() && d[end] != '\n') ++end;
        std::string line(d.begin() + long(at), d.begin() + long(end));
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t colon = line.find(':');
        if (colon < 4 || colon > 8 || colon == std::string::npos) return false;
        for (size_t k = 0; k < line.size(); ++k)
            if (k != colon && !std::isxdigit(uint8_t(line[k]))) return false;
        return true;
    }
    return false;
}

}  // namespace

bool looks_like_outline(const std::vector<uint8_t>& d) {
    return starts_with(d, "\x00\x01\x00\x00", 4) || starts_with(d, "OTTO", 4) || starts_with(d, "true", 4) ||
           starts_with(d, "ttcf", 4) || starts_with(d, "wOFF", 4) || starts_with(d, "wOF2", 4);
}

std::vector<uint8_t> read_font_bytes(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) throw FontError("cannot read " + path + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw FontError("cannot read " + path + ": it is a directory, not a font file");
    // st_size is used below as the length to read, which only a regular file gives dependably.
    if (!S_ISREG(st.st_mode)) throw FontError("cannot read " + path + ": it is not a regular file");
    if (size_t(st.st_size) > MAX_FONT_BYTES) throw FontError(path + ": more than 256 MiB; no font is that large");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FontError("cannot read " + path + ": " + std::strerror(errno));
    std::vector<uint8_t> bytes(size_t(st.st_size));
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    // A file that shrank since stat ends here instead of leaving zeros at the end of the buffer.
    if (in.gcount() != std::streamsize(bytes.size())) throw FontError("cannot read " + path + ": read error");
    if (bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B) return gunzip(bytes, path);
    return bytes;
}

RasterFont read_font(const std::string& path, const ReadOptions& options) {
    std::vector<uint8_t> d = read_font_bytes(path);
    // Also catches a gzip file that decompresses to nothing.
    if (d.empty()) throw FontError(path + ": the file is empty");
    if (starts_with(d, "STARTFONT", 9)) return read_bdf(d, path, options);
    // The literal is split because \x01 would otherwise take the following "fc" as more hex
    // digits.
    if (starts_with(d, "\x01" "fcp", 4)) return read_pcf(d, path, options);
    if (starts_with(d, "\x36\x04", 2) || starts_with(d, "\x72\xb5\x4a\x86", 4)) return read_psf(d, path, options);
    if (looks_like_outline(d)) return read_outline(d, path, options);
    if (looks_like_hex(d)) return read_unifont_hex(d, path);
    throw FontError(path + ": not a font fontgen reads (BDF, PCF, PSF 1 or 2, GNU Unifont .hex, TrueType or OpenType)");
}
