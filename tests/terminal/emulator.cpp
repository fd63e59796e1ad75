#include "terminal/emulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "driver/png_image.h"
#include "driverformat/image_format.h"
#include "support/run_program.h"
#include "terminal/pty_session.h"

namespace {
using Clock = std::chrono::steady_clock;
}

Emulator::Emulator(XSession& x, const std::string& directory, const std::string& title,
                   const std::vector<std::string>& argv, const std::vector<std::string>& env)
    : x_(x) {
    process_ = ChildProcess(argv, directory, env);
    window_ = x_.find_window(title, 20000);
    if (window_) x_.focus(window_);
}

Shot Emulator::shot() {
    Shot s;
    s.px = x_.capture(window_, &s.width, &s.height);
    return s;
}

bool Emulator::wait_for(const std::function<bool(const Shot&)>& ok, int timeout_ms, Shot* last) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    do {
        *last = shot();
        if (ok(*last)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < end);
    return false;
}

void Emulator::keys(const std::vector<std::string>& keys) {
    x_.focus(window_);
    for (const std::string& k : keys) x_.xdotool({"key", "--delay", "30", k});
}

// The program's end is what Alt-X y asks for; the emulator closes its window when it notices.
// mlterm (3.9) notices late: it reaps its child in a SIGCHLD handler and closes the window
// only when its select loop next wakes, and it holds the pty's other end open itself, so no
// hang-up wakes it. A child that ends just before mlterm blocks leaves it open until some X
// event comes (seen under load: the program gone, mlterm in select for good). So once the
// program has ended, a lone Shift (it types nothing) wakes the emulator, again while it stays.
int Emulator::leave(int timeout_ms) {
    keys({"alt+x"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    keys({"y"});
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = process_.wait(50);
        if (status != -1 || Clock::now() >= end) return status;
        if (child_ids().empty()) {
            std::fprintf(stderr, "[the program has ended, the emulator is still open: woken with a Shift key]\n");
            x_.xdotool({"key", "shift"});
            status = process_.wait(200);
            if (status != -1) return status;
        }
    }
}

std::vector<std::string> Emulator::child_ids() const {
    std::string pid = std::to_string(process_.pid());
    std::ifstream in("/proc/" + pid + "/task/" + pid + "/children");
    std::vector<std::string> ids;
    for (std::string child; in >> child;) ids.push_back(child);
    return ids;
}

std::string Emulator::children() const {
    std::string list;
    for (const std::string& child : child_ids()) {
        std::ifstream name("/proc/" + child + "/comm");
        std::string comm;
        name >> comm;
        list += (list.empty() ? "" : ", ") + comm + " (" + child + ")";
    }
    return list.empty() ? "none" : list;
}

std::vector<std::string> manager_command() {
    return {"/bin/sh", "-c", "exec " + bin_dir() + "/vekfont 2>vekfont.err"};
}

std::vector<uint8_t> headless_picture(const std::string& home, const std::string& keys) {
    // A copy of the home beside it (inside, it would show in the file selector).
    std::string dir = home + ".headless";
    if (std::system(("mkdir -p " + dir + " && cp " + home + "/*.* " + dir + "/ && rm -f " + dir + "/vekvideo.drv").c_str()) != 0)
        return {};
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (run_program("divovevo", {"--backend", "headless"}, dir).status == 0) {
        run_program("vekfont", {}, dir, {"VEK_KEYS=" + keys + " snap:expected.png"});
        if (!read_png_pixels(dir + "/expected.png", &w, &h, &px) || w != 640 || h != 400) px.clear();
    }
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) px.clear();
    return px;
}

namespace {

// A pixel of the window as the nearer of the driver's two colours: 0 background, 1 foreground,
// 2 near neither.
int pixel_class(const Shot& s, int x, int y) {
    static const drvimg::Settings colours;
    auto distance = [](uint32_t p, drvimg::Rgb c) {
        int dr = int(p >> 16 & 255) - c.r, dg = int(p >> 8 & 255) - c.g, db = int(p & 255) - c.b;
        return dr * dr + dg * dg + db * db;
    };
    uint32_t p = s.at(x, y);
    int to_fg = distance(p, colours.foreground), to_bg = distance(p, colours.background);
    if (std::min(to_fg, to_bg) > 3 * 30 * 30) return 2;
    return to_fg < to_bg;
}

bool fits(const Shot& s, const std::vector<uint8_t>& expected, int x0, int y0, int rows) {
    return s.width >= x0 + 640 && s.height >= y0 + rows && expected.size() == 640u * 400u;
}

}  // namespace

int picture_difference(const Shot& s, const std::vector<uint8_t>& expected, int x0, int y0, int rows) {
    if (!fits(s, expected, x0, y0, rows)) return 1 << 30;
    int wrong = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 640; ++x) wrong += pixel_class(s, x0 + x, y0 + y) != expected[size_t(y) * 640 + size_t(x)];
    return wrong;
}

bool shows_picture(const Shot& s, const std::vector<uint8_t>& expected, int x0, int y0, int rows) {
    if (!fits(s, expected, x0, y0, rows)) return false;
    int cursor_col = -1, cursor_row = -1;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 640; ++x) {
            if (pixel_class(s, x0 + x, y0 + y) == expected[size_t(y) * 640 + size_t(x)]) continue;
            if (cursor_col < 0) {
                cursor_col = x / 8;
                cursor_row = y / 16;
            } else if (x / 8 != cursor_col || y / 16 != cursor_row) {
                return false;
            }
        }
    if (cursor_col < 0) return true;
    // The cursor's other phase inverts its whole cell.
    for (int y = cursor_row * 16; y < std::min(rows, cursor_row * 16 + 16); ++y)
        for (int x = cursor_col * 8; x < cursor_col * 8 + 8; ++x)
            if (pixel_class(s, x0 + x, y0 + y) != 1 - expected[size_t(y) * 640 + size_t(x)]) return false;
    return true;
}

void keep_shot(const Shot& s, const std::string& name) {
    const char* dir = std::getenv("VEK_TEST_SHOTS");
    if (!dir) return;
    FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6 %d %d 255\n", s.width, s.height);
    for (uint32_t p : s.px) {
        unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

Home::Home() { prepare_terminal_home(dir.path(), {"VEK.KOR", "VEK.KOR", "VEK.KOR"}); }

bool have_program(const std::string& name) { return std::system(("command -v " + name + " >/dev/null").c_str()) == 0; }
