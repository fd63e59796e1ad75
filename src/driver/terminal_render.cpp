#include "driver/terminal_render.h"

#include "driver/png_image.h"

namespace {

// Hangul syllables and jamo, which every terminal shows two columns wide.
bool is_hangul(const std::string& utf8) {
    if (utf8.size() != 3) return false;
    unsigned c = (unsigned(uint8_t(utf8[0])) & 0x0F) << 12 | (unsigned(uint8_t(utf8[1])) & 0x3F) << 6 |
                 (unsigned(uint8_t(utf8[2])) & 0x3F);
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x3131 && c <= 0x318E);
}

std::string sgr(const CellText& c) {
    std::string s = "\x1b[0";
    if (c.reverse) s += ";7";
    if (c.underline) s += ";4";
    if (c.shadow) s += ";100";
    return s + "m";
}

}  // namespace

std::string TerminalTextRenderer::render(const Framebuffer& fb, CellReader& reader) {
    std::string out;
    if (shown_.size() != size_t(fb.rows())) shown_.assign(size_t(fb.rows()), {});
    for (int row = 0; row < fb.rows(); ++row) {
        std::vector<CellText> now = reader.read_row(fb, row);
        std::vector<CellText>& before = shown_[size_t(row)];
        int first = -1, last = -1;
        for (int x = 0; x < int(now.size()); ++x) {
            if (before.size() != now.size() || !(before[size_t(x)] == now[size_t(x)])) {
                if (first < 0) first = x;
                last = x;
            }
        }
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
            if (s != current_sgr) out += s, current_sgr = s;
            out += c.utf8;
            // Terminals give box drawing and most symbols one column where the screen gives
            // them two: the second is filled so that lines stay joined, and the cursor is put
            // where the next cell begins.
            if (c.wide && !is_hangul(c.utf8)) out += c.pad + "\x1b[" + std::to_string(x + 3) + "G";
        }
        out += "\x1b[0m";
        before = now;
    }
    return out;
}

std::string sixel_frame(const Framebuffer& fb, const drvimg::Settings& settings) {
    auto percent = [](uint8_t v) { return std::to_string(v * 100 / 255); };
    std::string out = "\x1b[H\x1bP0;0;0q\"1;1;" + std::to_string(fb.width()) + ";" + std::to_string(fb.height());
    out += "#0;2;" + percent(settings.background.r) + ";" + percent(settings.background.g) + ";" +
           percent(settings.background.b);
    out += "#1;2;" + percent(settings.foreground.r) + ";" + percent(settings.foreground.g) + ";" +
           percent(settings.foreground.b);
    for (int band = 0; band < fb.height(); band += 6) {
        for (int colour = 0; colour < 2; ++colour) {
            out += colour ? "#1" : "#0";
            char run_char = 0;
            int run = 0;
            auto flush = [&]() {
                if (run > 3)
                    out += "!" + std::to_string(run) + run_char;
                else
                    out.append(size_t(run), run_char);
                run = 0;
            };
            for (int x = 0; x < fb.width(); ++x) {
                int bits = 0;
                for (int k = 0; k < 6 && band + k < fb.height(); ++k)
                    if (fb.pixel(x, band + k) == bool(colour)) bits |= 1 << k;
                char c = char(63 + bits);
                if (run && c != run_char) flush();
                run_char = c;
                ++run;
            }
            flush();
            out += colour ? "-" : "$";
        }
    }
    return out + "\x1b\\";
}

namespace {

std::string base64(const std::string& in) {
    static const char* A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = unsigned(uint8_t(in[i])) << 16 | unsigned(uint8_t(in[i + 1])) << 8 | uint8_t(in[i + 2]);
        out += A[v >> 18], out += A[(v >> 12) & 63], out += A[(v >> 6) & 63], out += A[v & 63];
    }
    if (i + 1 == in.size()) {
        unsigned v = unsigned(uint8_t(in[i])) << 16;
        out += A[v >> 18], out += A[(v >> 12) & 63], out += "==";
    } else if (i + 2 == in.size()) {
        unsigned v = unsigned(uint8_t(in[i])) << 16 | unsigned(uint8_t(in[i + 1])) << 8;
        out += A[v >> 18], out += A[(v >> 12) & 63], out += A[(v >> 6) & 63], out += '=';
    }
    return out;
}

}  // namespace

std::string kitty_frame(const Framebuffer& fb) {
    std::string png_bytes;
    if (!encode_screen_png(fb, &png_bytes)) return "";
    std::string data = base64(png_bytes);
    std::string out = "\x1b[H";
    constexpr size_t CHUNK = 4096;
    for (size_t at = 0; at < data.size(); at += CHUNK) {
        bool first = at == 0, more = at + CHUNK < data.size();
        out += "\x1b_G";
        if (first) out += "a=T,f=100,i=1,q=2,C=1,";
        out += std::string("m=") + (more ? "1" : "0") + ";" + data.substr(at, CHUNK) + "\x1b\\";
    }
    return out;
}
