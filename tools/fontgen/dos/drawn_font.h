// What a DOS font file draws, under the Unicode code points of its characters: every glyph is
// drawn by the driver's own code from the buffers the program's loaders fill, and named as
// the program names what it draws (the terminal back end's reader): two-byte codes through
// glibc's JOHAB converter, single bytes as ASCII and the line glyphs as box drawing.
//   Korean: the 11,172 syllables, then the jamo standing alone (initials, vowels, then the
//     finals whose letter no initial has taken, the clusters ㄳ ... ㅄ).
//   English: codes 1-31 and 127 as the PC's pictures (☺ ... ⌂), 32-126 as ASCII, and in a
//     4,096-byte font 160-255 as Latin-1, which the driver never draws but the file holds.
//   Line glyphs: codes 128-147 as the box-drawing characters the frames are made of.
//   Symbols: the KS X 1001 symbols of lead bytes 0xD9-0xDE, then the box drawing of lead
//     byte 0xD4 (U+2500 + n) where KS X 1001 has not named that character already.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/dos_forms.h"
#include "io/named_glyph.h"

// Each code point once, in the order above.
std::vector<NamedGlyph> drawn_glyphs(const DosForm& form, const std::vector<uint8_t>& bytes);

// The file's glyphs as they lie in it, under the form's private-use code points.
std::vector<NamedGlyph> raw_pieces(const DosForm& form, const std::vector<uint8_t>& bytes);

// The Unicode code point of a Johab code (one byte, or two with the first high); 0 when
// iconv knows no character for it.
uint32_t johab_code_point(uint16_t johab, bool two_bytes);

// "uniAC00" (or "u1F600" beyond the first plane).
std::string glyph_name_of(uint32_t code);
