// What the window shows: the framebuffer in the driver's colours, drawn when the program
// looks for a key, scaled by whole numbers and centred when the window is resized.
#include <chrono>
#include <thread>

#include "driver/window/window.h"
#include "driverformat/image_format.h"
#include "platform/bios.h"
#include "platform/speaker.h"
#include "window/window_fixture.h"

namespace {

// divovevo's default colours
uint32_t rgb(const drvimg::Rgb& c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }
const uint32_t FOREGROUND = rgb(drvimg::Settings{}.foreground), BACKGROUND = rgb(drvimg::Settings{}.background);

// Lights a pattern that differs from cell to cell and row to row.
void draw_pattern(Framebuffer& fb, unsigned seed) {
    for (int row = 0; row < fb.rows(); ++row)
        for (int col = 0; col < fb.columns(); ++col)
            for (int r = 0; r < 16; ++r) fb.cell_byte(col, row, r) = uint8_t((col * 7 + row * 13 + r * 29 + seed) * 0x9D);
    fb.touch();
}

// Pixels of the window that are not what the framebuffer shows at that scale and offset
// (outside the picture: black).
size_t wrong_pixels(const std::vector<uint32_t>& got, int w, int h, const Framebuffer& fb, int scale, int ox, int oy) {
    size_t wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int fx = (x - ox), fy = (y - oy);
            uint32_t want = 0;
            if (fx >= 0 && fy >= 0 && fx < fb.width() * scale && fy < fb.height() * scale)
                want = fb.pixel(fx / scale, fy / scale) ? FOREGROUND : BACKGROUND;
            if (got[size_t(y) * w + x] != want) ++wrong;
        }
    return wrong;
}

// The window's pixels once they are what the framebuffer shows; the server may take a moment
// to show what the window drew. Returns the number of wrong pixels at the last try.
size_t settle(Window win, const Framebuffer& fb, int* w, int* h) {
    size_t wrong = 0;
    for (int tries = 0; tries < 20; ++tries) {
        std::vector<uint32_t> got = x_session().capture(win, w, h);
        wrong = wrong_pixels(got, *w, *h, fb, 1, 0, 0);
        if (wrong == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return wrong;
}

using Present = WindowTest;

TEST_F(Present, FrameAppearsWhenTheProgramLooksForAKey) {
    draw_pattern(*fb_, 1);
    peek_key(nullptr);
    int w = 0, h = 0;
    EXPECT_EQ(settle(window_, *fb_, &w, &h), 0u);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 400);
    std::vector<uint32_t> got = x_session().capture(window_, &w, &h);

    // Drawing alone shows nothing yet; the next look for a key does.
    std::vector<uint32_t> before = got;
    draw_pattern(*fb_, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(x_session().capture(window_, &w, &h), before);
    peek_key(nullptr);
    EXPECT_EQ(settle(window_, *fb_, &w, &h), 0u);
}

// Keys typed faster than the program reads them, each answered by drawing and a tone (a
// refused key, say): nothing is shown while keys wait, but for one frame in every 0.1 s should
// the burst take that long (a loaded machine), then the last picture at once.
TEST_F(Present, QueuedKeysAndTheirTonesShowOnlyTheLastFrame) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    draw_pattern(*fb_, 5);
    int w = 0, h = 0;
    peek_key(nullptr);
    ASSERT_EQ(settle(window_, *fb_, &w, &h), 0u);
    std::vector<uint64_t> shown;
    window_set_present_hook([&](uint64_t generation) { shown.push_back(generation); });

    constexpr int KEYS = 40;
    std::vector<std::string> args = {"key", "--delay", "0"};
    for (int i = 0; i < KEYS; ++i) args.push_back(i % 2 ? "Down" : "Up");
    x_session().xdotool(args);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // all of them wait now
    std::vector<uint16_t> words;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(5);
    while (words.size() < size_t(KEYS) && std::chrono::steady_clock::now() < end) {
        uint16_t word = 0;
        if (!peek_key(&word)) continue;
        words.push_back(bios_key_read());
        draw_pattern(*fb_, unsigned(6 + words.size()));
        speaker_tone(5000, 50);
    }
    const auto burst_ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const size_t during_burst = shown.size();
    EXPECT_LE(during_burst, size_t(burst_ms.count() / 100))
        << "frames shown while keys were waiting, in " << burst_ms.count() << " ms";
    // The program's first look after its last key comes while it is still at work on that
    // key: nothing is shown yet. Then it waits: now the frame.
    EXPECT_FALSE(peek_key(nullptr));
    EXPECT_EQ(shown.size(), during_burst);
    peek_key(nullptr);
    unsetenv("SDL_AUDIODRIVER");
    window_set_present_hook(nullptr);
    ASSERT_EQ(words.size(), size_t(KEYS)) << "keys lost";
    for (int i = 0; i < KEYS; ++i) EXPECT_EQ(words[size_t(i)], i % 2 ? 0x5000 : 0x4800) << i;
    ASSERT_EQ(shown.size(), during_burst + 1);
    EXPECT_EQ(shown.back(), fb_->generation());
    EXPECT_EQ(settle(window_, *fb_, &w, &h), 0u);
}

// Where the system gives the window no surface of its own (Wayland), an SDL renderer shows
// the same picture, changed cells and all, at the same scale and place.
class RendererPresent : public WindowTest {
protected:
    void SetUp() override {
        window_use_renderer(true);
        WindowTest::SetUp();
    }
    void TearDown() override {
        WindowTest::TearDown();
        window_use_renderer(false);
    }
};

TEST_F(RendererPresent, ShowsThePictureChangesAndScaling) {
    draw_pattern(*fb_, 11);
    peek_key(nullptr);
    int w = 0, h = 0;
    EXPECT_EQ(settle(window_, *fb_, &w, &h), 0u);
    for (int r = 0; r < 16; ++r) fb_->cell_byte(7, 9, r) ^= 0xFF;
    fb_->touch(7, 9, 7, 9);
    peek_key(nullptr);
    EXPECT_EQ(settle(window_, *fb_, &w, &h), 0u) << "one changed cell";
    x_session().resize(window_, 640 * 2 + 40, 400 * 2 + 20);
    size_t wrong = 1;
    for (int tries = 0; tries < 20 && wrong; ++tries) {
        read_keys(0, 100);
        std::vector<uint32_t> got = x_session().capture(window_, &w, &h);
        wrong = (w == 1320 && h == 820) ? wrong_pixels(got, w, h, *fb_, 2, 20, 10) : 1;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(Present, ResizedWindowKeepsWholeNumberScalingCentred) {
    draw_pattern(*fb_, 3);
    struct Case {
        int w, h, scale, ox, oy;
    };
    const Case cases[] = {
        {640 * 2 + 40, 400 * 2 + 20, 2, 20, 10},   // a little larger than twice: scale 2 in the middle
        {640 * 3, 400 * 2 + 1, 2, 320, 0},          // the height decides
        {700, 450, 1, 30, 25},
    };
    for (const Case& c : cases) {
        x_session().resize(window_, c.w, c.h);
        int w = 0, h = 0;
        size_t wrong = 1;
        for (int tries = 0; tries < 20 && wrong; ++tries) {
            read_keys(0, 100);  // the program waiting for a key: events are read, the frame drawn
            std::vector<uint32_t> got = x_session().capture(window_, &w, &h);
            wrong = (w == c.w && h == c.h) ? wrong_pixels(got, w, h, *fb_, c.scale, c.ox, c.oy) : 1;
        }
        EXPECT_EQ(wrong, 0u) << c.w << " x " << c.h;
    }
}

}  // namespace

namespace {

// Alt-Enter twice, with no window manager and with one that knows full screen: full screen
// shows the picture at the largest whole scale, centred; back from it the window shows the
// whole picture again at its earlier size and scale, without being touched.
TEST_F(Present, AltEnterTogglesFullScreenAndBack) {
    for (bool manager : {false, true}) {
        SCOPED_TRACE(manager ? "a window manager that knows full screen" : "no window manager");
        draw_pattern(*fb_, manager ? 4 : 9);
        peek_key(nullptr);
        int w = 0, h = 0;
        ASSERT_EQ(settle(window_, *fb_, &w, &h), 0u);
        if (manager) x_session().start_full_screen_service();
        auto shows = [&](int want_w, int want_h, int scale, int ox, int oy) {
            size_t wrong = 1;
            for (int tries = 0; tries < 30 && wrong; ++tries) {
                read_keys(0, 100);  // the program waiting for a key: events are read, the frame drawn
                if (manager) x_session().serve_full_screen_requests();
                std::vector<uint32_t> got = x_session().capture(window_, &w, &h);
                wrong = (w == want_w && h == want_h) ? wrong_pixels(got, w, h, *fb_, scale, ox, oy) : 1;
            }
            return wrong;
        };
        // The screen is 2600 x 1700: four times 640 x 400 fits, centred.
        x_session().xdotool({"key", "alt+Return"});
        EXPECT_EQ(shows(2600, 1700, 4, 20, 50), 0u) << "full screen: " << w << " x " << h;
        x_session().xdotool({"key", "alt+Return"});
        EXPECT_EQ(shows(640, 400, 1, 0, 0), 0u) << "back: " << w << " x " << h;
        EXPECT_TRUE(read_keys(0, 100).empty()) << "Alt-Enter types nothing";
        if (manager) x_session().stop_full_screen_service();
    }
}

}  // namespace
