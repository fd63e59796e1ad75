// Test support: a sixel stream (two colour registers, '!' repeats, '$' and '-') painted into
// pixels, as a terminal shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Paints the sixel image of s into px (width x height, 0/1 per pixel) with its origin at
// (ox, oy): only the pixels the image sets change, as in a terminal that leaves the others
// alone.
void paint_sixel(const std::string& s, std::vector<uint8_t>& px, int width, int height, int ox, int oy);
