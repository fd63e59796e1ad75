// Reading any font fontgen takes in: BDF, PCF, GNU Unifont .hex, PSF 1 and 2 (each also
// gzip-compressed), and outline fonts (TrueType, OpenType) rasterised through FreeType. The
// format is recognised by the file's first bytes, not by its name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/charsets.h"
#include "io/raster_font.h"

struct ReadOptions {
    std::string encoding;        // iconv charset of a font that names none (PSF without a table)
    // Outline fonts only:
    int size = 16;               // pixels per em
    int threshold = 128;         // coverage (1-255) from which a pixel is ink; 0: FreeType's
                                 // monochrome renderer with its hinting
    std::optional<int> baseline; // rows from the cell's top to the baseline
    int face = 0;                // the face of a font collection
    // The code points an outline font is rasterised for (bitmap fonts are read whole).
    std::vector<uint32_t> wanted;
};

// Throws FontError naming the file and what is wrong with it.
RasterFont read_font(const std::string& path, const ReadOptions& options);

// The file's bytes, decompressed when it is gzip-compressed (at most 256 MiB).
std::vector<uint8_t> read_font_bytes(const std::string& path);

// Each format's reader, over the (decompressed) bytes.
RasterFont read_bdf(const std::vector<uint8_t>& bytes, const std::string& path, const ReadOptions& options);
RasterFont read_pcf(const std::vector<uint8_t>& bytes, const std::string& path, const ReadOptions& options);
RasterFont read_unifont_hex(const std::vector<uint8_t>& bytes, const std::string& path);
RasterFont read_psf(const std::vector<uint8_t>& bytes, const std::string& path, const ReadOptions& options);
RasterFont read_outline(const std::vector<uint8_t>& bytes, const std::string& path, const ReadOptions& options);

// The codes of a BDF or PCF font: the X charset its properties name, unless the user named an
// iconv charset; else Unicode, said in the font's notes.
CodeMap x_font_code_map(RasterFont& font, const ReadOptions& options, const std::string& path);

// A number property of a BDF or PCF font (FONT_ASCENT, ...) read whole; FontError names a value
// that is no whole number of a sensible size (atoi would take "99999999999" for 276447231).
int x_font_property_number(const RasterFont& font, const char* name, const std::string& path);

// Whether the bytes begin like an outline font (TrueType, OpenType, a collection of them).
bool looks_like_outline(const std::vector<uint8_t>& bytes);
