// The terminal back end: the screen in the terminal the program runs in (alternate screen, raw
// keys), given back with cursor and modes restored at drv_restore_screen, on every signal that
// ends the process, and when the terminal goes away.
//
// It draws first and asks the terminal in the background: the queries (graphics, keyboard
// protocol, size in pixels, how wide ambiguous characters come out, whether UTF-8 is read) go
// out at once, the first frame waits for their answers only a few milliseconds, and answers
// that come later change the picture then. A frame is sent when the program waits with no key
// left to give it, so a burst of keys costs one frame; and only what changed is sent.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "driver/backend.h"
#include "driver/terminal/cell_reader.h"
#include "driver/terminal/draw_record.h"
#include "driver/driver_exit.h"
#include "driver/terminal/terminal_keys.h"
#include "driver/terminal/terminal_render.h"
#include "driver/terminal/terminal_session.h"
#include "platform/bios.h"
#include "platform/pc_keyboard.h"
#include "platform/settings.h"

namespace {

// How long the first frame waits for the terminal's answers, and how long leaving waits for
// answers still due (so that they do not end up at the shell's prompt).
constexpr long FIRST_FRAME_WAIT_MS = 8;
constexpr long LEAVING_WAIT_MS = 150;
// The rest of an escape sequence after a lone ESC arrives within this time, or it was Esc.
// mlterm writes the ESC of an Alt key and the key in two writes, which a loaded machine can
// hold apart for tens of milliseconds; a lone Esc is still taken at once to the eye.
constexpr int ESCAPE_WAIT_MS = 100;
// A burst of refused keys rings the bell once.
constexpr long BELL_GAP_MS = 100;
// The redraw key: Ctrl-L, which none of the program's dialogs uses.
constexpr uint16_t REDRAW_KEY = pc_word(PC_SCAN_L, 0x0C);
// The ambiguous-width probe stands on row 2, so that its report cannot be taken for a key.
// The UTF-8 probe on row 3 is a character whose two bytes a terminal that does not read UTF-8
// (xterm started in the C locale) shows as two printable characters: U+00E2, one column in
// UTF-8, "\xC3\xA2" two in Latin-1.
constexpr const char* PROBES = "\x1b[2;1H\xE2\x94\x80\x1b[6n\x1b[3;1H\xC3\xA2\x1b[6n";
// Such a terminal is switched to UTF-8 (ESC % G, which xterm takes) and asked again: the width
// probe once more, the UTF-8 probe on row 4. Leaving switches it back (ESC % @).
constexpr const char* UTF8_ON_AND_PROBES = "\x1b%G\x1b[2;1H\xE2\x94\x80\x1b[6n\x1b[4;1H\xC3\xA2\x1b[6n";
constexpr const char* UTF8_ON = "\x1b%G";
constexpr const char* UTF8_OFF = "\x1b%@";
// Kitty keyboard flags: disambiguate (1) and report every key as an escape code (8), which
// gives Shift-Space, the keypad's own keys and Ctrl-] their own codes.
constexpr const char* KITTY_KEYS_ON = "\x1b[>9u";
constexpr const char* KITTY_KEYS_OFF = "\x1b[<u";
// Over a picture the cursor waits in the bottom-right corner, past the picture where there is
// room: a terminal that draws its cursor even hidden (mlterm without the focus) draws it there.
constexpr const char* PARK_CURSOR = "\x1b[999;999H";

long now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

enum class Graphics { text, sixel, kitty };

// What a terminal that shows UTF-8's bytes as characters of their own gets instead of the text
// screen (pictures need no UTF-8 and are still shown), the longest form that fits.
constexpr const char* NO_UTF8_FORMS[] = {
    "vekfont needs a terminal that reads UTF-8: start this one with LANG=C.UTF-8",
    "vekfont needs a UTF-8 terminal (LANG=C.UTF-8)",
    "needs UTF-8",
};
constexpr int ASK_THE_TERMINAL = -1;
enum class Mode { text, sixel, kitty, too_small, no_utf8 };

class TerminalBackend final : public DriverBackend {
public:
    explicit TerminalBackend(const drvimg::Settings& settings) : settings_(settings) {}
    ~TerminalBackend() override { close(); }

    void open(const BackendScreen& screen) override {
        Framebuffer& fb = screen.fb;
        fb_ = &fb;
        fonts_ = screen.fonts;
        // A closed stdin: no key can ever come.
        stdin_closed_ = fcntl(STDIN_FILENO, F_GETFD) < 0;
        record_.reset(fb.columns(), fb.rows());
        reader_.set_record(&record_);
        // Pictures in the library may be drawn in fonts not loaded now: the fonts of the start
        // directory (drive C:'s root) help to read them, when one turns up.
        reader_.add_fonts_of_directory("C:\\");
        reader_.set_quick(true);
        // Said on the screen the program leaves (before the alternate screen), so that the
        // line is there to read afterwards.
        forced_ = setting_choice("vekvideo", "VEK_TERMINAL_GRAPHICS",
                                 {{"text", int(Graphics::text)}, {"sixel", int(Graphics::sixel)}, {"kitty", int(Graphics::kitty)}},
                                 ASK_THE_TERMINAL, "the terminal is asked what it can show");

        // The way back is in place before the first change.
        terminal_session::begin();
        update_sequences();
        terminal_session::enter_raw();
        read_window_size();
        std::string start = enter_sequence();
        // Asked before it is changed, so that leaving can put it back as it was.
        start.insert(0, "\x1b[?1035$p");
        start += PROBES;
        start += "\x1b[?80$p\x1b[?u\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
        if (!pixels_known()) start += "\x1b[14t\x1b[16t";
        start += "\x1b[>q\x1b[c";
        asked_at_ = now_ms();
        send(start);
    }

    void close() override {
        if (!fb_) return;
        // Answers still on their way would otherwise be typed at the shell.
        long until = now_ms() + LEAVING_WAIT_MS;
        while (!decoder_.saw_device_attributes() && !gone_ && now_ms() < until) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (poll(&p, 1, int(until - now_ms())) <= 0) break;
            char buf[256];
            ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) break;
            decoder_.feed(buf, size_t(n));
        }
        terminal_session::end();
        fb_ = nullptr;
    }

    void drew(const DrawCall& call) override {
        if (fb_) record_.drew(call, *fb_);
    }

    void wait_for_input() override {
        if (stdin_closed_) hang_up();
        service_signals();
        read_available();
        if (deliver_one()) return;
        present();
        // Until a key, or the tick the program wants; a program that wants none (no cursor
        // blinks) sleeps until the terminal sends something, or a signal comes. Cells read
        // only roughly are read thoroughly at the next quiet tick.
        for (bool first = true;; first = false) {
            uint32_t ms = bios_ms_until_wanted_tick();
            bool timed = ms != BIOS_NO_TICK_WANTED;
            // A tick count of a test's own gives 0 ms: it does not advance by waiting.
            if (!first && timed && ms == 0) return;
            bool deferred = mode_ == Mode::text && reader_.deferred();
            // Without the wake pipe (no descriptors were left for it) a signal that comes
            // outside poll would go unseen: the wait ends at the next tick then, and looks for
            // news after every wait.
            const bool no_wake_pipe = terminal_session::wake_fd() < 0;
            int timeout = timed ? int(std::max<uint32_t>(ms, 1)) : -1;
            if (deferred || no_wake_pipe) {
                int tick = int(std::max<uint32_t>(bios_ms_until_next_tick(), 1));
                timeout = timeout < 0 ? tick : std::min(timeout, tick);
            }
            pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_session::wake_fd(), POLLIN, 0}};
            int r = poll(p, p[1].fd >= 0 ? 2 : 1, timeout);
            if (r == 0 && deferred) read_thoroughly();
            if (r < 0 && errno != EINTR) hang_up();
            if (r < 0 || (r == 0 && no_wake_pipe)) {
                service_signals();
                present();
                continue;
            }
            if (r > 0 && p[1].revents) {
                terminal_session::drain_wake();
                service_signals();
                present();
            }
            if (r > 0 && p[0].revents) {
                // Nothing to read where poll says there is: the input is closed or unusable.
                if (p[0].revents & POLLNVAL) hang_up();
                read_input();
                if (deliver_one()) return;
                present();
            }
        }
    }

    // The program took a key and looks again before it has drawn all of its effect: a key typed
    // ahead is handed over, but no frame is sent yet.
    void deliver_pending() override {
        if (stdin_closed_) hang_up();
        service_signals();
        read_available();
        deliver_one();
    }

    void play_tone(uint16_t, uint16_t) override {
        // The terminal's bell stands for the speaker; it takes no time of the program's.
        long now = now_ms();
        if (now - last_bell_ < BELL_GAP_MS) return;
        last_bell_ = now;
        send("\a");
    }

private:
    // --- the terminal's modes -------------------------------------------------------------

    std::string enter_sequence() const {
        std::string s = "\x1b[?1049h\x1b[?25l\x1b=\x1b[?1035l";
        if (kitty_keys_) s += KITTY_KEYS_ON;
        if (other_keys_) s += "\x1b[>4;2m";
        if (sixel_display_mode_) s += "\x1b[?80h";
        if (utf8_asked_) s += UTF8_ON;
        return s;
    }

    std::string leave_sequence() const {
        std::string s;
        if (kitty_keys_) s += KITTY_KEYS_OFF;
        if (other_keys_) s += "\x1b[>4m";
        if (sixel_display_mode_) s += "\x1b[?80l";
        if (mode_ == Mode::kitty) s += kitty_delete();
        // xterm keeps the keypad's application keys with Num Lock only while this is off; it
        // goes back on unless the terminal said it was off (or does not know it).
        int was = decoder_.mode_state(1035);
        if (was == -1 || was == 1 || was == 3) s += "\x1b[?1035h";
        s += "\x1b>\x1b[0m\x1b[?25h\x1b[?1049l";
        if (utf8_asked_) s += UTF8_OFF;
        return s;
    }

    void update_sequences() { terminal_session::set_sequences(enter_sequence(), leave_sequence()); }

    // Answers that change what the back end does, as they come in.
    void take_answers() {
        if (decoder_.replies() == answers_seen_) return;
        answers_seen_ = decoder_.replies();
        // Columns the UTF-8 probe's character took: 1 where UTF-8 is read, 2 where its bytes
        // are shown one by one; after the switch to UTF-8 the second probe's answer counts.
        int first = decoder_.cursor_col_on_row(3) - 1;
        if (first >= 2 && !utf8_asked_) {
            utf8_asked_ = true;
            update_sequences();
            send(UTF8_ON_AND_PROBES);
            // What was drawn before the answer came (a slow link, a busy machine) was shown
            // byte by byte: all of it again, now in UTF-8.
            full_repaint_ = true;
        }
        int utf8_taken = utf8_asked_ ? decoder_.cursor_col_on_row(4) - 1 : first;
        if (utf8_taken >= 1 && (utf8_taken >= 2) != no_utf8_) {
            no_utf8_ = utf8_taken >= 2;
            full_repaint_ = true;
        }
        if (decoder_.cursor_col_on_row(2) >= 2) {
            int columns = decoder_.cursor_col_on_row(2) - 1 >= 2 ? 2 : 1;
            if (columns != text_.ambiguous_columns()) {
                text_.set_ambiguous_columns(columns);
                full_repaint_ = true;
            }
        }
        if (decoder_.saw_kitty_keyboard_reply() && !kitty_keys_) {
            kitty_keys_ = true;
            update_sequences();
            send(KITTY_KEYS_ON);
        } else if (decoder_.saw_device_attributes() && !kitty_keys_ && !other_keys_) {
            other_keys_ = true;  // xterm's modifyOtherKeys: Shift-Space and Shift-Ctrl-letter
            update_sequences();
            send("\x1b[>4;2m");
        }
        if (!pixels_known() && decoder_.cell_width() > 0 && decoder_.cell_height() > 0) {
            cell_width_ = decoder_.cell_width();
            cell_height_ = decoder_.cell_height();
        } else if (!pixels_known() && decoder_.area_width() > 0 && columns_ > 0 && rows_ > 0) {
            cell_width_ = decoder_.area_width() / columns_;
            cell_height_ = decoder_.area_height() / rows_;
        }
        update_sequences();
        choose_mode();
    }

    // --- size and mode -------------------------------------------------------------------

    bool pixels_known() const { return cell_width_ > 0 && cell_height_ > 0; }

    void read_window_size() {
        winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 && ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) != 0) {
            columns_ = rows_ = 0;  // not a terminal: nothing to measure, nothing refused
            return;
        }
        columns_ = ws.ws_col;
        rows_ = ws.ws_row;
        if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0 && columns_ > 0 && rows_ > 0) {
            cell_width_ = ws.ws_xpixel / columns_;
            cell_height_ = ws.ws_ypixel / rows_;
        } else if (decoder_.cell_width() > 0) {
            cell_width_ = decoder_.cell_width();
            cell_height_ = decoder_.cell_height();
        } else {
            cell_width_ = cell_height_ = 0;
        }
    }

    Graphics wanted_graphics() const {
        if (forced_ != ASK_THE_TERMINAL) return Graphics(forced_);
        if (decoder_.saw_sixel()) return Graphics::sixel;
        if (decoder_.saw_kitty_graphics_ok()) return Graphics::kitty;
        return Graphics::text;
    }

    // How many pixel rows of a picture at the top the terminal shows. xterm leaves out every
    // sixel line (six rows) whose top lies within 12 pixels of the bottom of its text area
    // (measured on xterm 379), so a 400-row picture needs 409 rows of it.
    int rows_shown(Graphics g) const {
        int height = rows_ * cell_height_;
        // A sixel terminal without the display mode scrolls when the picture reaches the last
        // row: it needs one row more.
        if (g == Graphics::sixel && decoder_.mode_state(80) == 0) height -= cell_height_;
        if (g == Graphics::sixel && sixel_draws_over()) height = height < 13 ? 0 : ((height - 13) / 6 + 1) * 6;
        return height;
    }

    // 1: the picture fits whole; 0: it does not; -1: it fits but for its last pixel rows
    // (at most half a text row), which the terminal does not show.
    int picture_fits(Graphics g) const {
        if (!pixels_known() || columns_ == 0) return 1;  // nothing known against it
        if (columns_ * cell_width_ < fb_->width()) return 0;
        int shown = rows_shown(g);
        if (shown >= fb_->height()) return 1;
        return shown >= fb_->height() - 8 ? -1 : 0;
    }

    // Whether the terminal leaves the pixels a sixel image does not paint as they were, so that
    // a change can be drawn over the picture in place. xterm does (and says who it is); others
    // paint the image's whole box.
    bool sixel_draws_over() const { return decoder_.terminal_name().rfind("XTerm(", 0) == 0; }

    bool text_fits() const { return columns_ == 0 || (columns_ >= fb_->columns() && rows_ >= fb_->rows()); }

    void choose_mode() {
        Graphics g = wanted_graphics();
        Mode graphics = g == Graphics::sixel ? Mode::sixel : Mode::kitty;
        Mode m = Mode::text;
        int fits = g == Graphics::text ? 0 : picture_fits(g);
        // A picture cut short at the bottom only where text does not fit either.
        if (fits == 1 || (fits == -1 && !text_fits()))
            m = graphics;
        else if (!text_fits())
            m = Mode::too_small;
        // Text in a terminal that cannot read it would be garbled: a line says why instead.
        if (m == Mode::text && no_utf8_) m = Mode::no_utf8;
        // The display mode stays on where images may be drawn over in part (xterm); elsewhere
        // whole frames switch it on for themselves and changes go to the cursor.
        bool display_mode = m == Mode::sixel && sixel_draws_over();
        if (m == mode_ && display_mode == sixel_display_mode_) return;
        std::string out;
        if (mode_ == Mode::kitty) out += kitty_delete();
        if (display_mode != sixel_display_mode_) {
            sixel_display_mode_ = display_mode;
            update_sequences();
            out += display_mode ? "\x1b[?80h" : "\x1b[?80l";
        }
        mode_ = m;
        update_sequences();
        send(out);
        full_repaint_ = true;
    }

    void service_signals() {
        bool resized = terminal_session::take_resized();
        bool continued = terminal_session::take_continued();
        if (resized || continued) {
            terminal_session::drain_wake();
            int old_columns = columns_, old_rows = rows_;
            read_window_size();
            if (!pixels_known() && (columns_ != old_columns || rows_ != old_rows)) send("\x1b[14t\x1b[16t");
            choose_mode();
            full_repaint_ = true;
        }
    }

    // --- drawing ---------------------------------------------------------------------------

    void present() {
        if (!fb_) return;
        if (first_frame_) {
            // The answers come within a few milliseconds from a terminal nearby; the first frame
            // is drawn then, or without them.
            first_frame_ = false;
            long until = asked_at_ + FIRST_FRAME_WAIT_MS;
            while (!decoder_.saw_device_attributes() && now_ms() < until) {
                pollfd p{STDIN_FILENO, POLLIN, 0};
                int r = poll(&p, 1, int(std::max(1L, until - now_ms())));
                if (r > 0) read_input();
                if (r < 0 && errno != EINTR) break;
            }
            take_answers();
            choose_mode();
            full_repaint_ = true;
        }
        if (!full_repaint_ && fb_->generation() == shown_generation_) return;
        shown_generation_ = fb_->generation();
        std::string out;
        if (full_repaint_) {
            full_repaint_ = false;
            out += "\x1b[0m\x1b[2J";
            text_.invalidate();
            shown_.clear();
            if (mode_ == Mode::kitty) out += kitty_delete();
        }
        switch (mode_) {
            case Mode::too_small:
                if (!out.empty()) out += "\x1b[H" + too_small_message();
                break;
            case Mode::no_utf8:
                if (!out.empty()) out += "\x1b[H" + fitted(NO_UTF8_FORMS);
                break;
            case Mode::text:
                reader_.update_fonts(fonts());
                out += text_.render(*fb_, reader_, &record_);
                break;
            case Mode::sixel: {
                std::string patches;
                if (!shown_.empty() && sixel_draws_over())
                    out += sixel_update(*fb_, shown_, settings_);
                else if (!shown_.empty() && sixel_patches(*fb_, shown_, settings_, cell_width_, cell_height_, rows_, &patches))
                    out += patches;
                else if (sixel_draws_over())
                    out += sixel_frame(*fb_, settings_);
                else
                    out += "\x1b[?80h" + sixel_frame(*fb_, settings_) + "\x1b[?80l";
                shown_ = screen_pixels(*fb_);
                if (!out.empty()) out += PARK_CURSOR;
                break;
            }
            case Mode::kitty:
                out += shown_.empty() ? kitty_frame(*fb_, settings_) : kitty_update(*fb_, shown_, settings_);
                shown_ = screen_pixels(*fb_);
                if (!out.empty()) out += PARK_CURSOR;
                break;
        }
        send(out);
    }

    // What quick reading left for later (fonts of the directory to read, nearest glyphs to
    // find), done while the program waits for a key; the cells that now read better are sent.
    void read_thoroughly() {
        reader_.set_quick(false);
        text_.reread();
        reader_.update_fonts(fonts());
        send(text_.render(*fb_, reader_, &record_));
        reader_.set_quick(true);
    }

    // The longest of the forms that fits the terminal's width, else the last one cut.
    template <size_t N>
    std::string fitted(const char* const (&forms)[N]) const {
        for (const char* form : forms)
            if (int(std::strlen(form)) < columns_ || columns_ == 0) return form;
        std::string s = forms[N - 1];
        if (columns_ > 1) s.resize(size_t(columns_ - 1));
        return s;
    }

    // One line, as long as the terminal is wide: the size it needs, and the size it has.
    std::string too_small_message() const {
        const int w = fb_->columns(), h = fb_->rows();
        char forms[3][160];
        std::snprintf(forms[0], sizeof forms[0], "vekfont needs a terminal of %d x %d characters; this one is %d x %d.", w, h,
                      columns_, rows_);
        std::snprintf(forms[1], sizeof forms[1], "vekfont needs %d x %d (now %d x %d)", w, h, columns_, rows_);
        std::snprintf(forms[2], sizeof forms[2], "needs %d x %d", w, h);
        for (const char* form : forms)
            if (int(std::strlen(form)) < columns_) return form;
        std::string s = forms[2];
        if (columns_ > 1) s.resize(size_t(columns_ - 1));
        return s;
    }

    void send(const std::string& bytes) {
        if (bytes.empty()) return;
        if (!terminal_session::write_all(bytes)) hang_up();
    }

    // --- keys --------------------------------------------------------------------------------

    // Takes what has arrived without waiting.
    void read_available() {
        for (int i = 0; i < 64; ++i) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            int r = poll(&p, 1, 0);
            if (r == 0) return;
            if (r < 0) {
                if (errno == EINTR) continue;
                hang_up();
            }
            if (p.revents & POLLNVAL) hang_up();
            if (!read_input()) return;
        }
    }

    // One read; false when nothing came.
    bool read_input() {
        char buf[4096];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
        // The end of the input, or input that cannot be read: as a hang-up.
        if (n <= 0) hang_up();
        decoder_.feed(buf, size_t(n));
        // A lone ESC: wait a moment for the rest of a sequence before taking it as Esc. What
        // comes may end in another lone ESC (Esc, then Alt-X from a terminal that writes the
        // ESC of an Alt key by itself, as mlterm does): that one waits for its rest too.
        while (decoder_.has_pending()) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            int r = poll(&p, 1, ESCAPE_WAIT_MS);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0 || (p.revents & POLLNVAL)) break;
            n = read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) break;
            decoder_.feed(buf, size_t(n));
        }
        if (decoder_.has_pending()) decoder_.flush_pending_escape();
        for (const TerminalKey& k : decoder_.take_keys()) waiting_.push_back(k);
        take_answers();
        return true;
    }

    // One key at a time, with the flags it was typed with, as a keyboard would.
    bool deliver_one() {
        while (!waiting_.empty()) {
            TerminalKey k = waiting_.front();
            waiting_.pop_front();
            if (k.word == REDRAW_KEY && (k.flags & SHIFT_FLAG_CTRL) &&
                !(k.flags & (SHIFT_FLAG_LEFT_SHIFT | SHIFT_FLAG_RIGHT_SHIFT | SHIFT_FLAG_ALT))) {
                full_repaint_ = true;
                continue;
            }
            bios_set_shift_flags(k.flags);
            bios_key_push(k.word);
            return true;
        }
        return false;
    }

    // The terminal is gone or its input ended: leave as a hang-up does, without saving.
    [[noreturn]] void hang_up() {
        gone_ = true;
        terminal_session::end();
        driver_exit(DriverExit::terminal_gone);
    }

    FontBuffers fonts() const { return fonts_ ? fonts_() : FontBuffers{}; }

    drvimg::Settings settings_;
    Framebuffer* fb_ = nullptr;
    std::function<FontBuffers()> fonts_;
    int forced_ = ASK_THE_TERMINAL;  // VEK_TERMINAL_GRAPHICS, a Graphics value
    DrawRecord record_;
    CellReader reader_;
    TerminalTextRenderer text_;
    TerminalKeyDecoder decoder_;
    std::deque<TerminalKey> waiting_;
    uint64_t shown_generation_ = ~0ull;
    std::vector<uint8_t> shown_;  // the pixels the last graphics frame showed
    Mode mode_ = Mode::text;
    bool first_frame_ = true, full_repaint_ = true;
    bool kitty_keys_ = false, other_keys_ = false, sixel_display_mode_ = false;
    bool gone_ = false, stdin_closed_ = false;
    // ESC % G was sent (the UTF-8 probe's character took two columns); the terminal still
    // shows UTF-8's bytes one by one after it.
    bool utf8_asked_ = false, no_utf8_ = false;
    int columns_ = 0, rows_ = 0, cell_width_ = 0, cell_height_ = 0;
    uint64_t answers_seen_ = 0;
    long asked_at_ = 0, last_bell_ = -BELL_GAP_MS;
};

}  // namespace

std::unique_ptr<DriverBackend> make_terminal_backend(const drvimg::Settings& settings) {
    return std::make_unique<TerminalBackend>(settings);
}
