// libFuzzer target: fontgen's readers of the fonts a user brings (BDF, PCF, PSF 1 and 2, GNU
// Unifont .hex, outline fonts through FreeType, each also gzip-compressed) on files of any
// content. A file is either refused with a FontError or read into glyphs whose boxes hold
// their pixels, which then fit into 16-pixel cells, scaled or not, without a fault.
//
// Input: byte 0 = options (bit 0: scale to 16 pixels, bit 1: gzip the rest first, bit 2: name
// CP437 as the charset), then the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

#include "fuzz/fuzz_support.h"
#include "io/font_readers.h"

namespace {

std::string gzipped(const std::string& bytes) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(bytes.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string seed(uint8_t options, const std::string& file) { return std::string(1, char(options)) + file; }

std::string psf1() {
    std::string f = "\x36\x04\x02\x10";
    for (int g = 0; g < 256; ++g) f += std::string(16, char(g));
    for (int g = 0; g < 256; ++g) f += std::string{char(g), 0, '\xFF', '\xFF'};
    return f;
}

std::string psf2() {
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    std::string f = le32(0x864AB572) + le32(0) + le32(32) + le32(1) + le32(2) + le32(32) + le32(16) + le32(16);
    f += std::string(32, '\x81') + std::string(32, '\x18');
    f += "\xEA\xB0\x80\xFF" "A\xFF";
    return f;
}

const char* const BDF =
    "STARTFONT 2.1\nFONTBOUNDINGBOX 16 16 0 -2\nSTARTPROPERTIES 4\nFONT_ASCENT 14\nFONT_DESCENT 2\n"
    "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 2\n"
    "STARTCHAR uniAC00\nENCODING 44032\nDWIDTH 16 0\nBBX 16 16 0 -2\nBITMAP\n"
    "0000\n7FFC\n0004\n0004\n0004\n0004\n0004\n0004\n0004\n0004\n0004\n0004\n0004\n0004\n0000\n0000\nENDCHAR\n"
    "STARTCHAR A\nENCODING 65\nDWIDTH 8 0\nBBX 6 10 1 0\nBITMAP\n30\n48\n84\n84\nFC\n84\n84\n84\n84\n00\nENDCHAR\n"
    "ENDFONT\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string hex = "AC00:00007FFC00040004000400040004000400040004000400040004000000000\n0041:0000000018242442427E424242420000\n";
    fuzz_write_seeds_if_asked({seed(0, BDF), seed(1, BDF), seed(2, BDF), seed(0, hex), seed(0, psf1()), seed(4, psf1()),
                               seed(0, psf2()), seed(2, psf2()), seed(0, std::string("\x01" "fcp", 4) + std::string(60, '\0')),
                               seed(0, std::string("\x00\x01\x00\x00", 4) + std::string(60, '\0'))});
    fuzz_work_directory(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    uint8_t options = in.byte();
    std::string file = in.rest();
    if (options & 2) file = gzipped(file);
    fuzz_write_file("X.FNT", file);
    ReadOptions read;
    if (options & 4) read.encoding = "CP437";
    read.wanted = {0x41, 0xAC00, 0xAC01, 0x3131, 0x2500};
    try {
        RasterFont font = read_font("X.FNT", read);
        for (const auto& [code, g] : font.glyphs) {
            fuzz_check(code <= 0x10FFFF, "a code point of Unicode");
            fuzz_check(g.width >= 0 && g.height >= 0 && g.pixels.size() == size_t(g.width) * size_t(g.height),
                       "a glyph's box holds its pixels");
        }
        FitOptions fit;
        fit.scale = options & 1;
        FitReport report;
        CellFont cells = fit_to_cells(font, "X.FNT", fit, report);
        fuzz_check(cells.size() == font.glyphs.size(), "every glyph gets its cell");
    } catch (const FontError&) {
        // Refused, with a message.
    }
    return 0;
}
