// The web back end: the framebuffer in the page's canvas, keys from the browser's key events
// by physical key, tones through Web Audio, drive C: kept in browser storage.
//
// Nothing runs between the program's calls, as in the window: when the program looks for a key
// the page's events are read, and a key among them goes into the BIOS buffer and is read at
// once; only when no key is waiting is what changed on the screen drawn into the canvas, and
// the wait for the next key suspends the program (Asyncify) until a key event or the next timer
// tick the program wants (none where no cursor blinks), so that the idle page uses no
// processor time and blinking cursors still blink. A burst
// of queued keys thus draws one frame, its last. Tones are queued in the page's audio and hold
// up neither the next key nor the next frame.
#include "driver/web/backend_web.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "driver/web/web_keyboard.h"
#include "driver/web/web_page.h"
#include "platform/bios.h"

namespace {

// While keys keep coming faster than the program takes them, a frame is still shown this often.
constexpr uint64_t MAX_FRAME_DELAY_MS = 100;

// Canvas pixels are red, green, blue, alpha in memory order.
uint32_t pixel_of(const drvimg::Rgb& c) { return 0xFF000000u | uint32_t(c.b) << 16 | uint32_t(c.g) << 8 | c.r; }

uint64_t now_ms() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

class WebBackend final : public DriverBackend {
public:
    explicit WebBackend(const drvimg::Settings& s) : settings_(s) {}
    ~WebBackend() override { close(); }

    void open(const BackendScreen& screen) override {
        Framebuffer& fb = screen.fb;
        fb_ = &fb;
        uint32_t on = pixel_of(settings_.foreground), off = pixel_of(settings_.background);
        byte_pixels_.resize(256 * 8);
        for (unsigned v = 0; v < 256; ++v)
            for (unsigned bit = 0; bit < 8; ++bit) byte_pixels_[v * 8 + bit] = (v >> (7 - bit)) & 1 ? on : off;
        shown_generation_ = fb.generation() - 1;
        shown_bits_.clear();
        keys_waiting_since_ms_ = 0;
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
        if (take_pending()) return;
        keys_waiting_since_ms_ = 0;
        present_if_changed();
        // Until a key event, or the tick the program wants; a program that wants none (no
        // cursor blinks) sleeps until the page has an event for it.
        for (;;) {
            uint32_t ms = bios_ms_until_wanted_tick();
            bool timed = ms != BIOS_NO_TICK_WANTED;
            page_wait(timed ? std::max<uint32_t>(ms, 1) : PAGE_WAIT_FOR_EVENT);
            if (drain()) return;
            // A tick count of a test's own gives 0 ms: it does not advance by waiting.
            if (timed && bios_ms_until_wanted_tick() == 0) return;
        }
    }

    // The tone is queued in the page's audio: neither the next key nor the next frame waits
    // for it.
    void play_tone(uint16_t frequency_hz, uint16_t duration_ms) override { page_tone(frequency_hz, duration_ms); }

    // The program took a key and looks again before it has drawn all of its effect: a key typed
    // ahead is handed over, but the frame is not drawn yet.
    void deliver_pending() override {
        if (fb_) take_pending();
    }

private:
    // What is already waiting comes first: true when a key went into the buffer, and the frame
    // is drawn once no key waits.
    bool take_pending() {
        keyboard_.word_read();
        // What the program changed on drive C: goes to browser storage before it reads on
        // (keys typed ahead must not outrun a rename that completes a save). It changes files
        // only on keys it has read, so the drive is looked at after those alone.
        if (keys_since_look_) {
            keys_since_look_ = false;
            if (page_storage_behind()) page_storage_settle();
        }
        if (!drain()) return false;
        // Keys keep coming: the frame waits, but not for ever. A frame drawn in the middle of a
        // burst reaches the screen only when the browser has its turn.
        if (!keys_waiting_since_ms_) keys_waiting_since_ms_ = now_ms();
        if (now_ms() - keys_waiting_since_ms_ >= MAX_FRAME_DELAY_MS) {
            keys_waiting_since_ms_ = 0;
            if (present_if_changed()) page_show_frame();
        }
        return true;
    }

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

    // True when a frame went to the canvas.
    bool present_if_changed() {
        if (fb_->generation() == shown_generation_) return false;
        return present();
    }

    // Only the pixels that changed since the last frame go to the canvas: for each text row
    // the driver touched, the columns and pixel rows where it differs from what the canvas
    // shows (a blinking cursor is a cell or two of one row). Rows whose changes take the same
    // columns go as one rectangle.
    bool present() {
        Framebuffer& fb = *fb_;
        const size_t row_bytes = fb.columns();
        const bool all = shown_bits_.size() != row_bytes * size_t(fb.height());
        if (all) shown_bits_.assign(row_bytes * size_t(fb.height()), 0);
        rects_.clear();
        staging_.clear();
        for (int row = 0; row < fb.rows(); ++row) {
            Framebuffer::Span s = all ? Framebuffer::Span{0, uint16_t(fb.columns() - 1)} : fb.changed_columns(row);
            if (s.empty()) continue;
            int first_byte = int(row_bytes), last_byte = -1, first_y = -1, last_y = -1;
            for (int y = row * 16; y < row * 16 + 16; ++y) {
                const uint8_t* now = fb.pixel_row(y);
                const uint8_t* shown = &shown_bits_[size_t(y) * row_bytes];
                int b1 = s.first, b2 = s.last;
                if (!all) {
                    while (b1 <= b2 && now[b1] == shown[b1]) ++b1;
                    if (b1 > b2) continue;
                    while (now[b2] == shown[b2]) --b2;
                }
                first_byte = std::min(first_byte, b1);
                last_byte = std::max(last_byte, b2);
                if (first_y < 0) first_y = y;
                last_y = y;
            }
            if (last_byte < 0) continue;
            Rect r{first_byte, first_y, last_byte, last_y};
            // Whole rows between them: the rectangle above grows down over this one.
            if (!rects_.empty()) {
                Rect& above = rects_.back();
                if (above.first_byte == r.first_byte && above.last_byte == r.last_byte && above.last_y + 1 == r.first_y) {
                    above.last_y = r.last_y;
                    continue;
                }
            }
            rects_.push_back(r);
        }
        fb.clear_changes();
        shown_generation_ = fb.generation();
        if (rects_.empty()) return false;
        // Each rectangle's pixels one after the other, and its place: x, y, width, height.
        std::vector<int32_t> places;
        for (const Rect& r : rects_) {
            for (int y = r.first_y; y <= r.last_y; ++y) {
                const uint8_t* now = fb.pixel_row(y);
                std::copy(now + r.first_byte, now + r.last_byte + 1, &shown_bits_[size_t(y) * row_bytes + r.first_byte]);
                for (int b = r.first_byte; b <= r.last_byte; ++b) {
                    const uint32_t* eight = &byte_pixels_[now[b] * 8u];
                    staging_.insert(staging_.end(), eight, eight + 8);
                }
            }
            places.insert(places.end(), {r.first_byte * 8, r.first_y, (r.last_byte - r.first_byte + 1) * 8,
                                         r.last_y - r.first_y + 1});
        }
        page_present(staging_.data(), places.data(), int(rects_.size()));
        return true;
    }

    // Byte columns and pixel rows, inclusive.
    struct Rect {
        int first_byte, first_y, last_byte, last_y;
    };

    drvimg::Settings settings_;
    Framebuffer* fb_ = nullptr;
    std::vector<uint32_t> byte_pixels_;
    std::vector<uint8_t> shown_bits_;  // the framebuffer as the canvas shows it
    std::vector<Rect> rects_;
    std::vector<uint32_t> staging_;
    uint64_t shown_generation_ = 0;
    uint64_t keys_waiting_since_ms_ = 0;
    bool keys_since_look_ = false;
    WebKeyboard keyboard_;
};

std::unique_ptr<DriverBackend> make_web_backend(const drvimg::Settings& settings) {
    return std::make_unique<WebBackend>(settings);
}
