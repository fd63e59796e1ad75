/*
 * Runs the window back end inside the test process, on one X server shared by the program's tests,
 * and reads what xdotool types back through the BIOS key calls. SetUp leaves a focused window
 * behind; the helpers then wait by polling the key buffer in read_keys.
 */
#include "window/window_fixture.h"

#include <chrono>

#include "driverformat/image_format.h"
#include "platform/bios.h"

XSession& x_session() {
    static XSession session;
    return session;
}

void WindowTest::SetUp() {
    // Comes before the back end is made, because building the session sets DISPLAY.
    XSession& x = x_session();
    bios_reset();
    drvimg::Settings s;
    s.backend = drvimg::Backend::window;
    s.scale = 1;
    fb_ = std::make_unique<Framebuffer>(80, 25);
    std::unique_ptr<DriverBackend> window = make_window_backend(s);
    ASSERT_TRUE(window) << "the window back end did not start";
    // Opened and wired to the BIOS as the driver core does it.
    backend_ = std::make_unique<WiredBackend>(std::move(window));
    backend_->open(BackendScreen{*fb_, {}});
    window_ = x.find_window("vekfont", 5000);
    ASSERT_NE(window_, 0u) << "the window did not appear";
    x.focus(window_);
    read_keys(0, 200);  // takes the focus and lock state in
}

void WindowTest::TearDown() {
    // Null when SetUp stopped at the failed ASSERT_TRUE.
    if (backend_) backend_->close();
    backend_.reset();
    // Nothing held over into the next test.
    x_session().xdotool({"keyup", "Shift_L", "Control_L", "Alt_L"});
}

// With count 0 nothing ends the loop early, so it collects for the whole of timeout_ms.
std::vector<ReadKey> WindowTest::read_keys(size_t count, int timeout_ms) {
    std::vector<ReadKey> got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        uint16_t w = 0;
        if (peek_key(&w)) {
            bios_key_read();
            got.push_back({w, bios_shift_flags()});
            if (count && got.size() >= count) break;
        }
    }
    return got;
}

// After the expected words it listens 150 ms more, so a surplus word shows up in the result.
std::vector<ReadKey> WindowTest::type(const std::vector<std::string>& args, size_t expected) {
    x_session().xdotool(args);
    std::vector<ReadKey> got = expected ? read_keys(expected) : std::vector<ReadKey>{};
    for (const ReadKey& k : read_keys(0, 150)) got.push_back(k);
    return got;
}

void WindowTest::set_num_lock(bool on) {
    // The state is checked before each press, so a lock that is already right is not toggled.
    for (int tries = 0; tries < 2; ++tries) {
        read_keys(0, 100);
        if (bool(bios_shift_flags() & SHIFT_FLAG_NUM_LOCK) == on) return;
        x_session().xdotool({"key", "77"});  // the Num Lock key by its key code
    }
    read_keys(0, 100);
    ASSERT_EQ(bool(bios_shift_flags() & SHIFT_FLAG_NUM_LOCK), on) << "Num Lock does not follow the host";
}
