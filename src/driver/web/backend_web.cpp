// The web back end: the framebuffer in the page's canvas, keys from the browser's key events
// by physical key, tones through Web Audio, drive C: kept in browser storage.
//
// Nothing runs between the program's calls, as in the window: the canvas is drawn and the
// page's events are read when the program looks for a key and finds none, and the wait for
// the next key suspends the program (Asyncify) until a key event or the next timer tick, so
// that the idle page uses no processor time and blinking cursors still blink.
#include "driver/web/backend_web.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "driver/web/web_keyboard.h"
#include "driver/web/web_page.h"
#include "platform/bios.h"

namespace {

// Canvas pixels are red, green, blue, alpha in memory order.
uint32_t pixel_of(const drvimg::Rgb& c) { return 0xFF000000u | uint32_t(c.b) << 16 | uint32_t(c.g) << 8 | c.r; }

}  // namespace

class WebBackend final : public DriverBackend {
public:
    explicit WebBackend(const drvimg::Settings& s) : settings_(s) {}
    ~WebBackend() override { close(); }

    void open(const BackendScreen& screen) override {
        Framebuffer& fb = screen.fb;
        fb_ = &fb;
        pixels_.assign(size_t(fb.width()) * fb.height(), 0);
        uint32_t on = pixel_of(settings_.foreground), off = pixel_of(settings_.background);
        byte_pixels_.resize(256 * 8);
        for (unsigned v = 0; v < 256; ++v)
            for (unsigned bit = 0; bit < 8; ++bit) byte_pixels_[v * 8 + bit] = (v >> (7 - bit)) & 1 ? on : off;
        shown_generation_ = fb.generation() - 1;
        shown_bits_.clear();
        page_show_screen(true, fb.width(), fb.height());
        present();
    }

    void close() override {
        if (fb_) page_show_screen(false, fb_->width(), fb_->height());
        fb_ = nullptr;
    }

    void wait_for_input() override {
        if (!fb_) {
            page_wait(bios_ms_until_next_tick());
            return;
        }
        keyboard_.word_read();
        present_if_changed();
        // What the program changed on drive C: goes to browser storage before it reads on
        // (keys typed ahead must not outrun a rename that completes a save). It changes files
        // only on keys it has read, so the drive is looked at after those alone.
        if (keys_since_look_) {
            keys_since_look_ = false;
            if (page_storage_behind()) page_storage_settle();
        }
        // What is already waiting comes first; the frame is shown before any sleep.
        bool typed = drain();
        present_if_changed();
        if (typed) return;
        uint32_t start = bios_ticks();
        for (;;) {
            uint32_t ms = bios_ms_until_next_tick();
            page_wait(ms ? ms : 1);
            typed = drain();
            present_if_changed();
            if (typed) return;
            if (bios_ticks() != start || ms == 0) return;
        }
    }

    // A refused key's beep comes with what the program drew for it (a message, say).
    void play_tone(uint16_t frequency_hz, uint16_t duration_ms) override {
        if (fb_) present_if_changed();
        page_tone(frequency_hz, duration_ms);
    }

private:
    // Handles the waiting events until one types a key word, so that the flags byte belongs to
    // the key the program reads next.
    bool drain() {
        PageEvent e;
        while (page_take_event(&e)) {
            if (e.focus_lost) {
                keyboard_.release_all();
                continue;
            }
            if (keyboard_.key_event(e.key)) return keys_since_look_ = true;
        }
        return false;
    }

    void present_if_changed() {
        if (fb_->generation() != shown_generation_) present();
    }

    // Only the rows that changed since the last frame go to the canvas (a blinking cursor is a
    // few rows).
    void present() {
        const Framebuffer& fb = *fb_;
        size_t row_bytes = fb.columns();
        bool all = shown_bits_.size() != row_bytes * size_t(fb.height());
        if (all) shown_bits_.assign(row_bytes * size_t(fb.height()), 0);
        int first = -1, last = -1;
        for (int y = 0; y < fb.height(); ++y) {
            const uint8_t* row = fb.pixel_row(y);
            uint8_t* shown = &shown_bits_[size_t(y) * row_bytes];
            if (!all && std::equal(row, row + row_bytes, shown)) continue;
            std::copy_n(row, row_bytes, shown);
            uint32_t* out = &pixels_[size_t(y) * fb.width()];
            for (size_t b = 0; b < row_bytes; ++b, out += 8) std::copy_n(&byte_pixels_[row[b] * 8u], 8, out);
            if (first < 0) first = y;
            last = y;
        }
        shown_generation_ = fb.generation();
        if (first >= 0) page_present(pixels_.data(), fb.width(), fb.height(), first, last + 1);
    }

    drvimg::Settings settings_;
    Framebuffer* fb_ = nullptr;
    std::vector<uint32_t> pixels_;
    std::vector<uint32_t> byte_pixels_;
    std::vector<uint8_t> shown_bits_;  // the framebuffer as the canvas shows it
    uint64_t shown_generation_ = 0;
    bool keys_since_look_ = false;
    WebKeyboard keyboard_;
};

std::unique_ptr<DriverBackend> make_web_backend(const drvimg::Settings& settings) {
    return std::make_unique<WebBackend>(settings);
}
