/*
 * Walks a sixel string once, keeping a column, a six-row band and a current colour register, and
 * writes that register's number into the pixel buffer for each bit set.
 */
#include "terminal/sixel_picture.h"

#include <cctype>

void paint_sixel(const std::string& s, std::vector<uint8_t>& px, int width, int height, int ox, int oy) {
    size_t i = s.find('q');
    int x = 0, band = 0, colour = 0;
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\x1b') break;
        if (c == '"') {
            while (i + 1 < s.size() && (isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == ';')) ++i;
        } else if (c == '#') {
            size_t j = i + 1;
            int reg = 0;
            while (j < s.size() && isdigit(static_cast<unsigned char>(s[j]))) reg = reg * 10 + (s[j++] - '0');
            // A definition such as #1;2;0;0;0 also selects register 1; its colour values are
            // skipped.
            colour = reg;
            while (j < s.size() && (isdigit(static_cast<unsigned char>(s[j])) || s[j] == ';')) ++j;
            i = j - 1;
        } else if (c == '$') {
            x = 0;
        } else if (c == '-') {
            x = 0, band += 6;
        } else {
            int repeat = 1;
            if (c == '!') {
                repeat = 0;
                while (isdigit(static_cast<unsigned char>(s[++i]))) repeat = repeat * 10 + (s[i] - '0');
                // The loop stops on the character to repeat, so !12~ paints ~ over twelve columns.
                c = s[i];
            }
            // Bit 0 is the top row: @ (64) gives 1, ~ (126) gives 63, all six.
            int bits = c - 63;
            for (int r = 0; r < repeat; ++r, ++x)
                for (int k = 0; k < 6; ++k) {
                    int px_x = ox + x, px_y = oy + band + k;
                    if ((bits >> k) & 1 && px_y < height && px_x < width) px[size_t(px_y) * width + px_x] = uint8_t(colour);
                }
        }
    }
}
