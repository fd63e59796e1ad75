// The window back end: the framebuffer in an SDL2 window, scaled by whole numbers; keys from
// the physical keys; tones through SDL audio.
//
// Nothing runs between the program's calls: the window is drawn and its events are read when
// the program looks for a key and finds none, and the wait for the next key sleeps in SDL's
// event wait until an event or the next timer tick, so that blinking cursors still blink.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/backend.h"
#include "driver/system_allocations.h"
#include "driver/window.h"
#include "driver/window_keys.h"
#include "driver/window_tone.h"
#include "platform/bios.h"
#include "platform/pc_keys.h"

namespace {

// The keysym X gives the Korean keyboard's Hangul key, wherever it sits.
constexpr unsigned long X_KEYSYM_HANGUL = 0xFF31;

struct WindowGlobals {
    std::function<void(uint64_t)> present_hook;
    unsigned long x11_id = 0;
};

WindowGlobals& globals() {
    static WindowGlobals g;
    return g;
}

uint32_t pixel_of(const drvimg::Rgb& c) { return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

HostLocks host_locks() {
    SDL_Keymod m = SDL_GetModState();
    HostLocks locks;
    locks.num = m & KMOD_NUM;
    locks.caps = m & KMOD_CAPS;
#if SDL_VERSION_ATLEAST(2, 0, 18)
    locks.scroll = m & KMOD_SCROLL;
#endif
    return locks;
}

}  // namespace

void window_set_present_hook(std::function<void(uint64_t)> hook) { globals().present_hook = std::move(hook); }
unsigned long window_x11_id() { return globals().x11_id; }

class WindowBackend final : public DriverBackend, public BiosInputSource, public SpeakerSink {
public:
    explicit WindowBackend(const drvimg::Settings& s) : settings_(s) {}
    ~WindowBackend() override { close(); }

    bool start() {
        SystemLibraryAllocations ignored;
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C in the terminal still ends the program
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        SDL_SetHint(SDL_HINT_IME_SHOW_UI, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "vekvideo: cannot open a window: %s\n", SDL_GetError());
            return false;
        }
        video_ = true;
        // Without a display SDL falls back to drawing nowhere; that is no window.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && !std::getenv("SDL_VIDEODRIVER") &&
            (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
            std::fprintf(stderr, "vekvideo: cannot open a window: no display (DISPLAY or WAYLAND_DISPLAY is not set)\n");
            return false;
        }
        return true;
    }

    void open(Framebuffer& fb) override {
        SystemLibraryAllocations ignored;
        fb_ = &fb;
        int scale = settings_.scale ? settings_.scale : 1;
        window_ = SDL_CreateWindow("vekfont", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, fb.width() * scale,
                                   fb.height() * scale, SDL_WINDOW_RESIZABLE);
        if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_)
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fb.width(),
                                         fb.height());
        if (!texture_) {
            std::fprintf(stderr, "vekvideo: cannot open a window: %s\n", SDL_GetError());
            std::exit(1);
        }
        SDL_SetWindowMinimumSize(window_, fb.width(), fb.height());
        // Keys count by their place on the keyboard: no text input, no input method.
        SDL_StopTextInput();
        SDL_EventState(SDL_TEXTINPUT, SDL_DISABLE);
        SDL_EventState(SDL_TEXTEDITING, SDL_DISABLE);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
#if defined(SDL_VIDEO_DRIVER_X11)
            globals().x11_id = info.info.x11.window;
#endif
        }
        pixels_.assign(size_t(fb.width()) * fb.height(), 0);
        // Eight pixels of the window for every framebuffer byte, in the driver's colours.
        uint32_t on = pixel_of(settings_.foreground), off = pixel_of(settings_.background);
        byte_pixels_.resize(256 * 8);
        for (unsigned v = 0; v < 256; ++v)
            for (unsigned bit = 0; bit < 8; ++bit) byte_pixels_[v * 8 + bit] = (v >> (7 - bit)) & 1 ? on : off;
        shown_generation_ = fb.generation() - 1;
        keyboard_.set_locks(host_locks());
        bios_set_input_source(this);
        speaker_set_sink(this);
        present();
    }

    void close() override {
        SystemLibraryAllocations ignored;
        if (bios_input_source() == this) bios_set_input_source(nullptr);
        speaker_set_sink(nullptr);
        speaker_.shut();
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_ = false;
        window_ = nullptr;
        fb_ = nullptr;
        globals().x11_id = 0;
    }

    void wait_for_input() override {
        if (!window_) {
            bios_wait_next_tick();
            return;
        }
        keyboard_.word_read();
        speaker_.idle();
        // What is already waiting comes first; the frame is shown before any sleep.
        bool typed = drain();
        present_if_changed();
        if (typed) return;
        uint32_t start = bios_ticks();
        for (;;) {
            uint32_t ms = bios_ms_until_next_tick();
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, int(ms ? ms : 1))) {
                typed = handle(e) || drain();
                present_if_changed();
                if (typed) return;
            }
            // A tick count of a test's own (0 ms) does not advance by waiting.
            if (bios_ticks() != start || ms == 0) return;
        }
    }

    // A refused key's beep comes with what the program drew for it (a message, say).
    void play_tone(uint16_t frequency_hz, uint16_t duration_ms) override {
        if (window_) present_if_changed();
        speaker_.play_tone(frequency_hz, duration_ms);
    }

private:
    // Handles the waiting events until one types a key word, so that the flags byte belongs to
    // the key the program reads next.
    bool drain() {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (handle(e)) return true;
        return false;
    }

    bool handle(const SDL_Event& e) {
        bool after_hangul = skip_keydown_;
        skip_keydown_ = false;
        switch (e.type) {
            case SDL_SYSWMEVENT: return handle_system_event(e);
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                bool down = e.type == SDL_KEYDOWN;
                int sc = e.key.keysym.scancode;
                if (down && after_hangul) return false;  // already typed from the X event
                if (down && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
                    (keyboard_.flags() & SHIFT_FLAG_ALT)) {
                    if (!e.key.repeat) toggle_full_screen();
                    return false;
                }
                bool hangul = sc == SDL_SCANCODE_LANG1;
                return keyboard_.key_event(sc, down, e.key.repeat != 0, hangul, host_locks());
            }
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        // Leave as Alt-X would, so the program can ask before anything is lost.
                        bios_key_push(PC_WORD_ALT_X);
                        return true;
                    case SDL_WINDOWEVENT_FOCUS_LOST: keyboard_.release_all(); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: keyboard_.set_locks(host_locks()); break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN: dirty_ = true; break;
                    default: break;
                }
                return false;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET: dirty_ = true; return false;
            default: return false;
        }
    }

    // The Hangul key as X reports it (a keysym of its own, on whichever key code the host
    // gives it) may have no SDL scancode at all, so it is recognised here.
    bool handle_system_event(const SDL_Event& e) {
#if defined(SDL_VIDEO_DRIVER_X11)
        const SDL_SysWMmsg* msg = e.syswm.msg;
        if (!msg || msg->subsystem != SDL_SYSWM_X11) return false;
        XEvent xev = msg->msg.x11.event;
        if (xev.type != KeyPress) return false;
        if (XLookupKeysym(&xev.xkey, 0) != X_KEYSYM_HANGUL) return false;
        skip_keydown_ = true;
        return keyboard_.key_event(SDL_SCANCODE_LANG1, true, false, true, host_locks());
#else
        (void)e;
        return false;
#endif
    }

    void toggle_full_screen() {
        full_screen_ = !full_screen_;
        SDL_SetWindowFullscreen(window_, full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        dirty_ = true;
    }

    void present_if_changed() {
        if (dirty_ || fb_->generation() != shown_generation_) present();
    }

    void present() {
        dirty_ = false;
        const Framebuffer& fb = *fb_;
        if (fb.generation() != shown_generation_) {
            for (int y = 0; y < fb.height(); ++y) {
                const uint8_t* row = fb.pixel_row(y);
                uint32_t* out = &pixels_[size_t(y) * fb.width()];
                for (int b = 0; b < fb.columns(); ++b, out += 8) std::copy_n(&byte_pixels_[row[b] * 8u], 8, out);
            }
            SDL_UpdateTexture(texture_, nullptr, pixels_.data(), fb.width() * 4);
            shown_generation_ = fb.generation();
        }
        // Whole-number scaling, centred, so the pixels stay sharp at any window size.
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        int scale = std::max(1, std::min(w / fb.width(), h / fb.height()));
        SDL_Rect dst{(w - fb.width() * scale) / 2, (h - fb.height() * scale) / 2, fb.width() * scale,
                     fb.height() * scale};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
        SDL_RenderPresent(renderer_);
        if (globals().present_hook) globals().present_hook(shown_generation_);
    }

    drvimg::Settings settings_;
    Framebuffer* fb_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<uint32_t> pixels_;
    std::vector<uint32_t> byte_pixels_;
    uint64_t shown_generation_ = 0;
    bool dirty_ = false;
    bool video_ = false;
    bool full_screen_ = false;
    bool skip_keydown_ = false;
    WindowKeyboard keyboard_;
    WindowSpeaker speaker_;
};

std::unique_ptr<DriverBackend> make_window_backend(const drvimg::Settings& settings) {
    auto backend = std::make_unique<WindowBackend>(settings);
    if (!backend->start()) return nullptr;
    return backend;
}
