// The window back end: the framebuffer in an SDL2 window, scaled by whole numbers; keys from
// the physical keys; tones through SDL audio.
//
// Nothing runs between the program's calls. When the program looks for a key and the BIOS
// buffer is empty, the window's events are read: a key among them goes into the buffer and the
// program reads it at once; only when no key is waiting is what changed on the screen shown,
// and the wait for the next key sleeps in SDL's event wait until an event or the next timer
// tick (so blinking cursors still blink). A burst of queued keys thus shows one frame, its last.
#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/backend.h"
#include "driver/driver_exit.h"
#include "driver/window/system_allocations.h"
#include "driver/window/window.h"
#include "driver/window/window_keys.h"
#include "driver/window/window_present.h"
#include "driver/window/window_tone.h"
#include "platform/bios.h"
#include "platform/pc_keys.h"

namespace {

// The keysym X gives the Korean keyboard's Hangul key, wherever it sits.
constexpr unsigned long X_KEYSYM_HANGUL = 0xFF31;
// While keys keep coming faster than the program takes them, a frame is still shown this often.
constexpr uint64_t MAX_FRAME_DELAY_MS = 100;

struct WindowGlobals {
    std::function<void(uint64_t)> present_hook;
    bool renderer_only = false;
    unsigned long x11_id = 0;
    std::string failure;
};

WindowGlobals& globals() {
    static WindowGlobals g;
    return g;
}

uint64_t now_ms() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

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

bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// An environment variable given a value for a while, then restored.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value, bool only_if_unset) : name_(name) {
        const char* old = std::getenv(name);
        if (old) old_ = old, had_ = true;
        if (only_if_unset && had_) return;
        setenv(name, value, 1);
        changed_ = true;
    }
    ~ScopedVariable() {
        if (!changed_) return;
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_ = false, changed_ = false;
};

#if defined(SDL_VIDEO_DRIVER_X11)
// What becomes of the window's X resources when another client takes them away. Xlib's own
// handlers end the program with status 1; these note what happened so that the back end can
// answer it: a window destroyed by another client, or the connection to the server lost.
namespace x11_watch {

std::vector<Window> ours;  // the window shown now and those destroyed under us
bool window_lost = false;
XErrorHandler previous = nullptr;

int on_error(Display* d, XErrorEvent* e) {
    bool gone = e->error_code == BadWindow || e->error_code == BadDrawable;
    if (gone && std::find(ours.begin(), ours.end(), Window(e->resourceid)) != ours.end()) {
        if (!ours.empty() && ours.back() == Window(e->resourceid)) window_lost = true;
        return 0;
    }
    return previous ? previous(d, e) : 0;
}

int on_io_error(Display*) { return 0; }

// The connection is gone: nothing is left to show or to ask with, and the program leaves
// without saving, here and now, before SDL goes on with a display that no longer answers.
[[noreturn]] void on_io_exit(Display*, void*) { driver_exit(DriverExit::display_closed); }

// Installed before SDL opens its connection: SDL puts back the handler it found there when
// it closes the connection, and errors still on their way then (requests about a window just
// destroyed) must meet this one, not Xlib's, which would end the program halfway through.
void install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    previous = XSetErrorHandler(on_error);
    XSetIOErrorHandler(on_io_error);
}

void watch(Display* d, Window w) {
    XSetIOErrorExitHandler(d, on_io_exit, nullptr);
    ours.push_back(w);
    window_lost = false;
}

}  // namespace x11_watch
#endif

}  // namespace

void window_set_present_hook(std::function<void(uint64_t)> hook) { globals().present_hook = std::move(hook); }
unsigned long window_x11_id() { return globals().x11_id; }
const std::string& window_backend_failure() { return globals().failure; }
void window_use_renderer(bool on) { globals().renderer_only = on; }

class WindowBackend final : public DriverBackend {
public:
    explicit WindowBackend(const drvimg::Settings& s) : settings_(s) {}
    ~WindowBackend() override { close(); }

    bool start() {
        SystemLibraryAllocations ignored;
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C in the terminal still ends the program
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        SDL_SetHint(SDL_HINT_IME_SHOW_UI, "0");
        // The window's own surface (X11: shared memory), not a GL texture: a 640 x 400 1-bit
        // picture needs no GL, which takes longer to start than all the rest of the program
        // and most of its memory.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        // Only the display systems the environment names are tried, so that a missing one is
        // reported for what it is.
        bool x11 = set("DISPLAY"), wayland = set("WAYLAND_DISPLAY");
        std::string where;
        if (x11) where = std::string("DISPLAY=") + std::getenv("DISPLAY");
        if (wayland) where += (where.empty() ? "" : " or ") + std::string("WAYLAND_DISPLAY=") + std::getenv("WAYLAND_DISPLAY");
        if (!set("SDL_VIDEODRIVER")) {
            if (!x11 && !wayland) {
                globals().failure = "neither DISPLAY nor WAYLAND_DISPLAY is set";
                return false;
            }
            SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
        }
        // A font manager keeps no screen awake, and talks to no session bus for it.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        int started;
#if defined(SDL_VIDEO_DRIVER_X11)
        x11_watch::install();
#endif
        {
            // Starting SDL's video costs what the window never uses: without a session bus,
            // D-Bus would start a program to look for one (for an input method), and the input
            // method SDL opens reads the locale's whole table of compose sequences. The window
            // reads physical keys and takes no text input, so neither is wanted.
            ScopedVariable no_bus("DBUS_SESSION_BUS_ADDRESS", "disabled:", true);
            ScopedVariable plain_locale("LC_ALL", "C", false);
            started = SDL_InitSubSystem(SDL_INIT_VIDEO);
        }
        if (started != 0) {
            globals().failure = set("SDL_VIDEODRIVER") ? std::string(SDL_GetError())
                                                       : "no display server answered at " + where;
            return false;
        }
        video_ = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
            !set("SDL_VIDEODRIVER")) {
            globals().failure = "SDL found no display";
            return false;
        }
        return true;
    }

    void open(const BackendScreen& screen) override {
        SystemLibraryAllocations ignored;
        Framebuffer& fb = screen.fb;
        fb_ = &fb;
        closing_ = false;
        // A display server that goes away would end the program with SIGPIPE on the next
        // write to its connection; the loss is answered instead (answer_losses).
        previous_sigpipe_ = std::signal(SIGPIPE, SIG_IGN);
        int scale = settings_.scale ? settings_.scale : 1;
        if (!create_window(SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, fb.width() * scale, fb.height() * scale))
            driver_exit(DriverExit::no_window, SDL_GetError());
        // Keys count by their place on the keyboard: no text input, no input method.
        SDL_StopTextInput();
        SDL_EventState(SDL_TEXTINPUT, SDL_DISABLE);
        SDL_EventState(SDL_TEXTEDITING, SDL_DISABLE);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        keyboard_.set_locks(host_locks());
    }

    void close() override {
        // Once only, also when something ends the program from inside the close.
        if (closing_) return;
        closing_ = true;
        SystemLibraryAllocations ignored;
        speaker_.shut();
        destroy_window();
        if (video_) {
            video_ = false;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        if (fb_ && previous_sigpipe_ != SIG_ERR) std::signal(SIGPIPE, previous_sigpipe_);
        fb_ = nullptr;
    }

    void wait_for_input() override {
        if (!window_) {
            bios_wait_next_tick();
            return;
        }
        if (take_pending()) return;
        keys_waiting_since_ms_ = 0;
        present_if_changed();
        // Until an event, or the tick the program wants; a program that wants none (no
        // cursor blinks) sleeps until an event.
        for (;;) {
            uint32_t ms = bios_ms_until_wanted_tick();
            bool timed = ms != BIOS_NO_TICK_WANTED;
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, timed ? int(ms ? ms : 1) : -1)) {
                bool typed = handle(e) || drain();
                if (answer_losses() || typed) return;
                present_if_changed();  // a resized or uncovered window
            }
            if (answer_losses()) return;
            // A tick count of a test's own gives 0 ms: it does not advance by waiting.
            if (timed && bios_ms_until_wanted_tick() == 0) return;
        }
    }

    // The program took a key and looks again before it has drawn all of its effect: a key typed
    // ahead is handed over, but the frame is not shown yet.
    void deliver_pending() override {
        if (window_) take_pending();
    }

    // The tone is queued: neither the next key nor the next frame waits for it.
    void play_tone(uint16_t frequency_hz, uint16_t duration_ms) override {
        speaker_.play_tone(frequency_hz, duration_ms);
    }

private:
    // What is already waiting comes first: true when the program is to go on at once (a key
    // went into the buffer, or the window's loss was answered); the frame is shown once no key
    // waits.
    bool take_pending() {
        keyboard_.word_read();
        bool typed = drain();
        if (answer_losses()) return true;
        if (!typed) return false;
        // Keys keep coming: the frame waits, but not for ever.
        if (!keys_waiting_since_ms_) keys_waiting_since_ms_ = now_ms();
        if (now_ms() - keys_waiting_since_ms_ >= MAX_FRAME_DELAY_MS) {
            keys_waiting_since_ms_ = 0;
            present_if_changed();
        }
        return true;
    }

    bool create_window(int x, int y, int w, int h) {
        window_ = SDL_CreateWindow("vekfont", x, y, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!window_) return false;
        // The presenter is made before the window is shown: a renderer may replace the
        // window, and nobody should find the one it replaces.
        presenter_ = make_window_presenter(window_, settings_, *fb_, globals().renderer_only);
        if (!presenter_) {
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            return false;
        }
        SDL_SetWindowMinimumSize(window_, fb_->width(), fb_->height());
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        globals().x11_id = 0;
        if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
#if defined(SDL_VIDEO_DRIVER_X11)
            globals().x11_id = info.info.x11.window;
            x11_watch::watch(info.info.x11.display, info.info.x11.window);
#endif
        }
        SDL_ShowWindow(window_);
        full_screen_ = false;
        whole_ = true;
        return true;
    }

    void destroy_window() {
        presenter_.reset();
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        globals().x11_id = 0;
    }

    // Another client destroyed the window: a new one takes its place and the program is asked
    // to leave, as when the window is closed (a lost connection ends the program at once, in
    // x11_watch::on_io_exit). True when a key went into the buffer.
    bool answer_losses() {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (!x11_watch::window_lost) return false;
        x11_watch::window_lost = false;
        int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED, w = 0, h = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        destroy_window();
        if (!create_window(x, y, std::max(w, fb_->width()), std::max(h, fb_->height())))
            driver_exit(DriverExit::window_lost, SDL_GetError());
        bios_key_push(PC_WORD_ALT_X);
        return true;
#else
        return false;
#endif
    }

    // Handles the waiting events until one types a key word, so that the flags byte belongs to
    // the key the program reads next; the rest stay queued for the next look.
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
                    case SDL_WINDOWEVENT_SHOWN: whole_ = true; break;
                    default: break;
                }
                return false;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET: whole_ = true; return false;
            default: return false;
        }
    }

    // The Hangul key as X reports it (a keysym of its own, on whichever key code the host
    // gives it) may have no SDL scancode at all, so it is recognised here; so is the window
    // destroyed by another client.
    bool handle_system_event(const SDL_Event& e) {
#if defined(SDL_VIDEO_DRIVER_X11)
        const SDL_SysWMmsg* msg = e.syswm.msg;
        if (!msg || msg->subsystem != SDL_SYSWM_X11) return false;
        XEvent xev = msg->msg.x11.event;
        if (xev.type == DestroyNotify && xev.xdestroywindow.window == Window(globals().x11_id)) {
            x11_watch::window_lost = true;
            return false;
        }
        if (xev.type != KeyPress) return false;
        if (XLookupKeysym(&xev.xkey, 0) != X_KEYSYM_HANGUL) return false;
        skip_keydown_ = true;
        return keyboard_.key_event(SDL_SCANCODE_LANG1, true, false, true, host_locks());
#else
        (void)e;
        return false;
#endif
    }

    // Full screen through the window manager where it offers it (it also hides panels); where
    // there is none, or one that does not know full screen (twm), the window itself covers
    // the screen without a border. Back from full screen, the window takes its earlier place
    // and size again, so the picture comes back at its earlier scale.
    void toggle_full_screen() {
        if (!full_screen_) {
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            by_manager_ = manager_does_full_screen();
            if (by_manager_) {
                SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
            } else {
                SDL_Rect screen;
                if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) != 0) return;
                SDL_SetWindowBordered(window_, SDL_FALSE);
                SDL_SetWindowSize(window_, screen.w, screen.h);
                place_contents(screen.x, screen.y);
            }
            full_screen_ = true;
        } else {
            if (by_manager_) {
                SDL_SetWindowFullscreen(window_, 0);
            } else {
                SDL_SetWindowBordered(window_, SDL_TRUE);
            }
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            place_contents(windowed_.x, windowed_.y);
            full_screen_ = false;
        }
        whole_ = true;
    }

    // Puts the window's contents (not its frame) at x, y of the screen. A window manager that
    // knows nothing of frame sizes (twm) takes a position asked for as that of its frame, so
    // the position reached is looked at and asked for once more, corrected.
    void place_contents(int x, int y) {
        SDL_SetWindowPosition(window_, x, y);
        int got_x = x, got_y = y;
        SDL_GetWindowPosition(window_, &got_x, &got_y);
        if (got_x != x || got_y != y) SDL_SetWindowPosition(window_, x - (got_x - x), y - (got_y - y));
    }

    // Whether a window manager runs that says it can show a window full screen.
    bool manager_does_full_screen() {
#if defined(SDL_VIDEO_DRIVER_X11)
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return true;
        Display* d = info.info.x11.display;
        Window root = DefaultRootWindow(d);
        auto window_property = [&](Window w, const char* name, Atom type, std::vector<unsigned long>* out) {
            Atom actual;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            bool ok = XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, type, &actual, &format,
                                         &count, &after, &data) == Success &&
                      data && format == 32;
            if (ok) {
                const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
                out->assign(values, values + count);
            }
            if (data) XFree(data);
            return ok && count > 0;
        };
        std::vector<unsigned long> check, supported;
        if (!window_property(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &check)) return false;
        if (!window_property(root, "_NET_SUPPORTED", XA_ATOM, &supported)) return false;
        Atom full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
        return std::find(supported.begin(), supported.end(), full) != supported.end();
#else
        return true;
#endif
    }

    void present_if_changed() {
        if (!whole_ && fb_->generation() == shown_generation_) return;
        presenter_->present(*fb_, whole_);
        whole_ = false;
        shown_generation_ = fb_->generation();
        if (globals().present_hook) globals().present_hook(shown_generation_);
    }

    drvimg::Settings settings_;
    Framebuffer* fb_ = nullptr;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<WindowPresenter> presenter_;
    uint64_t shown_generation_ = ~0ull;
    uint64_t keys_waiting_since_ms_ = 0;
    void (*previous_sigpipe_)(int) = SIG_ERR;
    bool whole_ = true;
    bool video_ = false;
    bool closing_ = false;
    bool full_screen_ = false;
    bool by_manager_ = false;
    SDL_Rect windowed_{};
    bool skip_keydown_ = false;
    WindowKeyboard keyboard_;
    WindowSpeaker speaker_;
};

std::unique_ptr<DriverBackend> make_window_backend(const drvimg::Settings& settings) {
    globals().failure.clear();
    auto backend = std::make_unique<WindowBackend>(settings);
    if (!backend->start()) return nullptr;
    return backend;
}
