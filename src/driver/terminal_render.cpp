/*
 * Draws a two-colour framebuffer on a terminal as text cells, as sixel graphics or through the
 * kitty graphics protocol. The functions build escape sequences in strings and leave sending them
 * to the caller. TerminalTextRenderer remembers the rows it last sent and writes only the cells
 * that differ. The graphics functions keep no state: the caller passes the earlier pixels as
 * before, in the layout screen_pixels gives, and they are compared byte by byte, eight pixels at a
 * time. The kitty commands all name image 1, so a frame must have been sent before an update can
 * edit it.
 */
#include "driver/terminal_render.h"

#include <csetjmp>
#include <numeric>
#include <cstring>
#include <png.h>

#include "driver/terminal_width.h"

namespace {

// Begins with a reset, so each sequence gives the full set of attributes and does not depend on
// the one before it.
std::string sgr(const CellText& c) {
    std::string s = "\x1b[0";
    if (c.reverse) s += ";7";
    if (c.underline) s += ";4";
    if (c.shadow) s += ";100";
    return s + "m";
}

// x counts from 0 and the terminal's columns from 1, so x = 12 gives CSI 13 G.
std::string column(int x) { return "\x1b[" + std::to_string(x + 1) + "G"; }

bool in(uint32_t cp, std::initializer_list<uint32_t> list) {
    for (uint32_t c : list)
        if (c == cp) return true;
    return false;
}

}  // namespace

// Gives one ASCII character for a character that the terminal would draw two columns wide where
// only one cell is free. Corners, tees, crosses and the other box characters not listed as plain
// lines become "+", block elements "#", and whatever is not covered "?".
std::string narrow_stand_in(const std::string& utf8) {
    uint32_t cp = utf8_first_code_point(utf8);
    if (cp >= 0x2500 && cp <= 0x257F) {
        if (cp == 0x2550) return "=";
        if (in(cp, {0x2500, 0x2501, 0x2504, 0x2505, 0x2508, 0x2509, 0x254C, 0x254D, 0x2574, 0x2576, 0x2578, 0x257A,
                    0x257C, 0x257E}))
            return "-";
        if (in(cp, {0x2502, 0x2503, 0x2506, 0x2507, 0x250A, 0x250B, 0x254E, 0x254F, 0x2551, 0x2575, 0x2577, 0x2579,
                    0x257B, 0x257D, 0x257F}))
            return "|";
        return "+";
    }
    if (cp >= 0x2580 && cp <= 0x259F) return "#";
    if (cp == 0x00B7 || cp == 0x2022) return ".";
    return "?";
}

// Anything but 2 counts as 1. Only a real change invalidates, since the rows already sent were
// laid out for the old width.
void TerminalTextRenderer::set_ambiguous_columns(int columns) {
    int n = columns == 2 ? 2 : 1;
    if (n != ambiguous_) invalidate();
    ambiguous_ = n;
}

// Returns what brings the terminal from the rows last sent to the present ones, "" when no cell
// differs. The caller must send the result, because the rows are remembered as shown from here on.
std::string TerminalTextRenderer::render(const Framebuffer& fb, CellReader& reader, const DrawRecord* record) {
    std::string out;
    // A text row is 16 pixel rows of one byte per column: 80 columns make 1280 bytes.
    const size_t row_bytes = size_t(fb.columns()) * 16;
    // After a change of size nothing remembered fits. The emptied rows fail the test for skipping
    // below, so each row is read and drawn anew.
    if (shown_.size() != size_t(fb.rows()) || shown_pixels_.size() != row_bytes * fb.rows()) {
        shown_.assign(size_t(fb.rows()), {});
        shown_pixels_.assign(row_bytes * fb.rows(), 0);
        shown_generation_.assign(size_t(fb.rows()), 0);
    }
    // A record of another size cannot be matched to these rows; generation 0 then stands for every
    // row and the pixels alone decide.
    bool use_record = record && record->columns() == fb.columns() && record->rows() == fb.rows();
    for (int row = 0; row < fb.rows(); ++row) {
        const uint8_t* pixels = fb.pixel_row(row * 16);
        uint8_t* shown_pixels = &shown_pixels_[size_t(row) * row_bytes];
        uint64_t generation = use_record ? record->row_generation(row) : 0;
        std::vector<CellText>& before = shown_[size_t(row)];
        // Reading a row back into text is skipped only when both pixels and generation are
        // unchanged; the generation catches a row whose record changed while its pixels stayed the
        // same.
        if (!reread_ && !before.empty() && std::memcmp(pixels, shown_pixels, row_bytes) == 0 &&
            generation == shown_generation_[size_t(row)])
            continue;
        std::memcpy(shown_pixels, pixels, row_bytes);
        shown_generation_[size_t(row)] = generation;
        std::vector<CellText> now = reader.read_row(fb, row);
        // Finds the span from the first to the last differing cell. With a different number of
        // cells, every cell counts as changed.
        int first = -1, last = -1;
        for (int x = 0; x < int(now.size()); ++x) {
            if (before.size() != now.size() || !(before[size_t(x)] == now[size_t(x)])) {
                if (first < 0) first = x;
                last = x;
            }
        }
        // The pixels changed but the text did not. They were stored above, so the row is not read
        // again next time.
        if (first < 0) continue;
        // Start on the left half of a wide character and end behind one.
        if (first > 0 && now[size_t(first)].utf8.empty()) --first;
        if (last + 1 < int(now.size()) && now[size_t(last)].wide) ++last;
        out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(first + 1) + "H";
        std::string current_sgr;
        for (int x = first; x <= last; ++x) {
            const CellText& c = now[size_t(x)];
            if (c.utf8.empty()) continue;  // the right half of a wide character
            std::string s = sgr(c);
            // current_sgr starts empty and sgr() never returns "", so the first cell written
            // always sets its attributes, and later ones only when they change.
            if (s != current_sgr) out += s, current_sgr = s;
            uint32_t cp = utf8_first_code_point(c.utf8);
            int columns = terminal_columns(cp, ambiguous_);
            if (!c.wide) {
                // A character drawn two columns wide in a single cell would push the rest of the
                // row to the right.
                out += columns == 2 ? narrow_stand_in(c.utf8) : c.utf8;
            } else if (columns == 2) {
                out += c.utf8;
                // Ambiguous characters come out as the terminal measured, and terminals differ
                // in how they join jamo; the cursor is put where the next cell begins all the
                // same.
                bool one_code_point = c.utf8.size() == utf8_of_code_point(cp).size();
                // Only a single code point that is wide in every setting is trusted to advance two
                // columns. After a wide character at x = 10 the next cell is 12.
                if (!east_asian_wide(cp) || !one_code_point) out += column(x + 2);
            } else {
                // One column for a character of two cells: the second is filled so that lines
                // stay joined, and the cursor is put where the next cell begins.
                std::string pad = c.pad.empty() ? " " : c.pad;
                // The filler has just one column left, so a pad that the terminal draws wide is
                // replaced too.
                if (terminal_columns(utf8_first_code_point(pad), ambiguous_) == 2) pad = narrow_stand_in(pad);
                out += c.utf8 + pad + column(x + 2);
            }
        }
        out += "\x1b[0m";
        // before refers into shown_, so this updates the remembered row.
        before = now;
    }
    reread_ = false;
    return out;
}

// Copies the picture in one piece, which relies on the pixel rows lying one after another without
// gaps.
std::vector<uint8_t> screen_pixels(const Framebuffer& fb) {
    return std::vector<uint8_t>(fb.pixel_row(0), fb.pixel_row(0) + size_t(fb.columns()) * fb.height());
}

namespace {

// Register 0 is the background and 1 the foreground. Sixel takes colour parts as 0 to 100, so 255
// becomes 100 and 170 becomes 67.
std::string sixel_colours(const drvimg::Settings& settings) {
    auto percent = [](uint8_t v) { return std::to_string((v * 100 + 127) / 255); };
    return "#0;2;" + percent(settings.background.r) + ";" + percent(settings.background.g) + ";" +
           percent(settings.background.b) + "#1;2;" + percent(settings.foreground.r) + ";" +
           percent(settings.foreground.g) + ";" + percent(settings.foreground.b);
}

// One sixel line (pixel rows band ... band + 5) in one colour, pixels x0 ... x1, after skipping
// skip columns of the image unpainted.
void sixel_line(const Framebuffer& fb, int band, int colour, int skip, int x0, int x1, std::string& out) {
    // "?" is a sixel with no pixel set. A repeat such as "!4?" takes three characters, so it saves
    // space only for runs longer than three.
    out += colour ? "#1" : "#0";
    if (skip > 3)
        out += "!" + std::to_string(skip) + "?";
    else
        out.append(size_t(skip), '?');
    char run_char = 0;
    int run = 0;
    auto flush = [&]() {
        if (run > 3)
            out += "!" + std::to_string(run) + run_char;
        else
            out.append(size_t(run), run_char);
        run = 0;
    };
    for (int x = x0; x <= x1; ++x) {
        int bits = 0;
        // Pixels beyond the picture (the last sixel line, a cell that runs past its edge) are
        // painted in the background colour.
        for (int k = 0; k < 6; ++k) {
            bool lit = x < fb.width() && band + k < fb.height() && fb.pixel(x, band + k);
            // The passes for colour 0 and colour 1 complement each other, so together they paint
            // each pixel of the span once.
            if (lit == bool(colour)) bits |= 1 << k;
        }
        // Bit 0 is the top pixel. With the first and third rows lit, colour 1 gets 5, sent as "D"
        // (68), and colour 0 gets 58, sent as "y" (121).
        char c = char(63 + bits);
        if (run && c != run_char) flush();
        run_char = c;
        ++run;
    }
    // The last run is still open when the loop ends.
    flush();
}

}  // namespace

std::string sixel_frame(const Framebuffer& fb, const drvimg::Settings& settings) {
    std::string out = "\x1b[H\x1bP0;1;0q\"1;1;" + std::to_string(fb.width()) + ";" + std::to_string(fb.height());
    out += sixel_colours(settings);
    for (int band = 0; band < fb.height(); band += 6) {
        sixel_line(fb, band, 0, 0, 0, fb.width() - 1, out);
        // "$" goes back to the start of the same sixel line so that the second colour fills the
        // gaps of the first; "-" goes on to the next line.
        out += "$";
        sixel_line(fb, band, 1, 0, 0, fb.width() - 1, out);
        out += "-";
    }
    return out + "\x1b\\";
}

// Returns "" when nothing changed, and a whole frame when before has another size. Unlike
// sixel_frame it writes no cursor move; skipped lines and columns count from the picture's top
// left corner.
std::string sixel_update(const Framebuffer& fb, const std::vector<uint8_t>& before, const drvimg::Settings& settings) {
    const size_t cols = fb.columns();
    if (before.size() != cols * size_t(fb.height())) return sixel_frame(fb, settings);
    std::string out;
    int pending_lines = 0;
    for (int band = 0; band < fb.height(); band += 6) {
        int first = -1, last = -1;
        for (int y = band; y < band + 6 && y < fb.height(); ++y) {
            const uint8_t* now = fb.pixel_row(y);
            const uint8_t* was = &before[size_t(y) * cols];
            for (int b = 0; b < int(cols); ++b)
                if (now[b] != was[b]) {
                    if (first < 0 || b < first) first = b;
                    if (b > last) last = b;
                }
        }
        if (first < 0) {
            ++pending_lines;
            continue;
        }
        // Pixels that are not painted stay as they are (P2 = 1): untouched lines and columns
        // are skipped over.
        if (out.empty()) out = "\x1bP0;1;0q" + sixel_colours(settings);
        out.append(size_t(pending_lines), '-');
        sixel_line(fb, band, 0, first * 8, first * 8, last * 8 + 7, out);
        out += "$";
        sixel_line(fb, band, 1, first * 8, first * 8, last * 8 + 7, out);
        pending_lines = 1;
    }
    return out.empty() ? out : out + "\x1b\\";
}

// Sends each run of changed pixel rows as a small image of its own, placed by cursor. Returns
// false, with *out untouched, when before has another size, the cell size is not known or a patch
// would reach the terminal's last row. True with an empty *out means nothing changed.
bool sixel_patches(const Framebuffer& fb, const std::vector<uint8_t>& before, const drvimg::Settings& settings,
                   int cell_width, int cell_height, int terminal_rows, std::string* out) {
    const size_t cols = fb.columns();
    if (before.size() != cols * size_t(fb.height()) || cell_width <= 0 || cell_height <= 0) return false;
    std::string patches;
    int top = -1, first = -1, last = -1;
    auto emit = [&](int bottom) {
        if (top < 0) return true;
        // Whole cells: the terminal paints the rest of a cell the image covers in part.
        // Whole cells and whole sixel lines: the terminal paints the rest of a cell an image
        // covers in part, so the height is a multiple of both the cell height and six.
        int step = std::lcm(cell_height, 6);
        // With cells of 10 by 16 the step is 48. Changed rows 35 to 40 in byte 3 (pixels 24 to 31)
        // give y0 = 32, y1 = 79, x0 = 20 and x1 = 39, which is eight sixel lines. Patches that
        // overlap after this rounding do no harm, as both are painted from fb.
        int y0 = top / cell_height * cell_height, x0 = first * 8 / cell_width * cell_width;
        int y1 = y0 + (bottom - y0 + step) / step * step - 1;
        int x1 = ((last * 8 + 7) / cell_width + 1) * cell_width - 1;
        int lines = (y1 - y0 + 1) / 6;
        // An image placed at the cursor that reaches the last row scrolls the terminal.
        if (y1 / cell_height >= terminal_rows - 1) return false;
        patches += "\x1b[" + std::to_string(y0 / cell_height + 1) + ";" + std::to_string(x0 / cell_width + 1) + "H";
        patches += "\x1bP0;1;0q\"1;1;" + std::to_string(x1 - x0 + 1) + ";" + std::to_string(y1 - y0 + 1) + sixel_colours(settings);
        for (int k = 0; k < lines; ++k) {
            sixel_line(fb, y0 + 6 * k, 0, 0, x0, x1, patches);
            patches += "$";
            sixel_line(fb, y0 + 6 * k, 1, 0, x0, x1, patches);
            patches += "-";
        }
        patches += "\x1b\\";
        // Marks the run as closed; emit then does nothing until another changed row opens one, so
        // it can be called for each unchanged row.
        top = -1;
        return true;
    };
    for (int y = 0; y < fb.height(); ++y) {
        const uint8_t* now = fb.pixel_row(y);
        const uint8_t* was = &before[size_t(y) * cols];
        int f = -1, l = -1;
        for (int b = 0; b < int(cols); ++b)
            if (now[b] != was[b]) {
                if (f < 0) f = b;
                l = b;
            }
        // An unchanged row ends the run at the row above; consecutive changed rows share one patch
        // as wide as all their changes together.
        if (f < 0) {
            if (!emit(y - 1)) return false;
            continue;
        }
        if (top < 0)
            top = y, first = f, last = l;
        else
            first = std::min(first, f), last = std::max(last, l);
    }
    // A run that reaches the bottom row has no unchanged row after it to close it.
    if (!emit(fb.height() - 1)) return false;
    *out = patches;
    return true;
}

namespace {

// Carries the target string through libpng's untyped pointer; it does not own the string.
struct PngSink {
    std::string* out;
};

// libpng hands over the file in several pieces, so each is appended.
void append_png(png_structp png, png_bytep data, png_size_t n) {
    static_cast<PngSink*>(png_get_io_ptr(png))->out->append(reinterpret_cast<const char*>(data), n);
}

// Given explicitly because libpng's default flush would treat the sink as a FILE.
void flush_nothing(png_structp) {}

std::string base64(const std::string& in) {
    static const char* A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The casts to uint8_t keep bytes from 0x80 up from being sign-extended over their
        // neighbours.
        unsigned v = unsigned(uint8_t(in[i])) << 16 | unsigned(uint8_t(in[i + 1])) << 8 | uint8_t(in[i + 2]);
        out += A[v >> 18], out += A[(v >> 12) & 63], out += A[(v >> 6) & 63], out += A[v & 63];
    }
    // One or two bytes can be left over, padded to four characters: the single byte 0x4D gives
    // "TQ==".
    if (i + 1 == in.size()) {
        unsigned v = unsigned(uint8_t(in[i])) << 16;
        out += A[v >> 18], out += A[(v >> 12) & 63], out += "==";
    } else if (i + 2 == in.size()) {
        unsigned v = unsigned(uint8_t(in[i])) << 16 | unsigned(uint8_t(in[i + 1])) << 8;
        out += A[v >> 18], out += A[(v >> 12) & 63], out += A[(v >> 6) & 63], out += '=';
    }
    return out;
}

// A graphics command with its data in chunks of the size the protocol takes.
std::string kitty_command(const std::string& keys, const std::string& png) {
    std::string data = base64(png), out;
    constexpr size_t CHUNK = 4096;
    // 4096 is a multiple of four, so no base64 group is split. Only the first chunk carries the
    // keys, and m=0 marks the last: 10000 characters go as 4096, 4096 and 1808. Empty data still
    // makes one command.
    for (size_t at = 0; at == 0 || at < data.size(); at += CHUNK) {
        bool more = at + CHUNK < data.size();
        out += "\x1b_G";
        if (at == 0) out += keys + ",";
        out += std::string("m=") + (more ? "1" : "0") + ";" + data.substr(at, CHUNK) + "\x1b\\";
    }
    return out;
}

}  // namespace

// Encodes bytes first_byte to last_byte of rows y1 to y2, both ends included, and appends to *out,
// so callers pass an empty string. On false, *out may hold part of a file.
bool encode_two_colour_png(const Framebuffer& fb, int first_byte, int last_byte, int y1, int y2,
                           const drvimg::Settings& settings, std::string* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back here. png and info are set before setjmp, so they
    // still hold their values then, and no object with a destructor may be created between here
    // and the end.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    PngSink sink{out};
    png_set_write_fn(png, &sink, append_png, flush_nothing);
    png_set_IHDR(png, info, png_uint_32((last_byte - first_byte + 1) * 8), png_uint_32(y2 - y1 + 1), 1,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A pixel bit is used directly as palette index, so the background must come first and the
    // rows need no conversion.
    png_color palette[2] = {{settings.background.r, settings.background.g, settings.background.b},
                            {settings.foreground.r, settings.foreground.g, settings.foreground.b}};
    png_set_PLTE(png, info, palette, 2);
    png_write_info(png, info);
    for (int y = y1; y <= y2; ++y) png_write_row(png, const_cast<png_bytep>(fb.pixel_row(y) + first_byte));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Returns "" when encoding fails. C=1 leaves the cursor where it is, and q=2 keeps the terminal's
// answers out of the key input.
std::string kitty_frame(const Framebuffer& fb, const drvimg::Settings& settings) {
    std::string png;
    if (!encode_two_colour_png(fb, 0, fb.columns() - 1, 0, fb.height() - 1, settings, &png)) return "";
    return "\x1b[H" + kitty_command("a=T,f=100,i=1,q=2,C=1", png);
}

// Edits the image in place, one rectangle for each run of changed rows; the offsets are picture
// pixels, so no cursor move is needed. When before has another size, the old image is deleted and
// sent anew.
std::string kitty_update(const Framebuffer& fb, const std::vector<uint8_t>& before, const drvimg::Settings& settings) {
    const size_t cols = fb.columns();
    if (before.size() != cols * size_t(fb.height())) return kitty_delete() + kitty_frame(fb, settings);
    std::string out;
    int band_first = -1, band_last = -1, band_top = -1;
    auto emit = [&](int bottom) {
        std::string png;
        if (band_top < 0 || !encode_two_colour_png(fb, band_first, band_last, band_top, bottom, settings, &png)) return;
        out += kitty_command("a=f,r=1,i=1,f=100,q=2,x=" + std::to_string(band_first * 8) + ",y=" + std::to_string(band_top),
                             png);
        band_top = -1;
    };
    for (int y = 0; y < fb.height(); ++y) {
        const uint8_t* now = fb.pixel_row(y);
        const uint8_t* was = &before[size_t(y) * cols];
        int first = -1, last = -1;
        for (int b = 0; b < int(cols); ++b)
            if (now[b] != was[b]) {
                if (first < 0) first = b;
                last = b;
            }
        if (first < 0) {
            emit(y - 1);
            continue;
        }
        if (band_top < 0) {
            band_top = y, band_first = first, band_last = last;
        } else {
            // The rectangle grows to cover the changes of all its rows: bytes 2 to 4 and then 6 to
            // 7 give 2 to 7.
            band_first = std::min(band_first, first);
            band_last = std::max(band_last, last);
        }
    }
    emit(fb.height() - 1);
    return out;
}

std::string kitty_delete() { return "\x1b_Ga=d,d=I,i=1,q=2\x1b\\"; }
