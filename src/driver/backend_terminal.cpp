// The terminal back end: the screen in the terminal the program runs in (alternate screen,
// raw keys), given back with cursor and modes restored at drv_restore_screen, on a crash
// signal and on SIGHUP.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "driver/backend.h"
#include "driver/cell_reader.h"
#include "driver/driver.h"
#include "driver/terminal_keys.h"
#include "driver/terminal_render.h"
#include "platform/bios.h"
#include "platform/pc_keys.h"
#include "platform/speaker.h"

namespace {

// What puts the terminal back; kept where a signal handler can reach it.
struct SavedTerminal {
    bool active = false;
    bool have_termios = false;
    termios original{};
    char leave[96] = {};
    size_t leave_length = 0;
};
SavedTerminal saved_terminal;

void restore_terminal() {
    if (!saved_terminal.active) return;
    saved_terminal.active = false;
    ssize_t ignored = write(STDOUT_FILENO, saved_terminal.leave, saved_terminal.leave_length);
    (void)ignored;
    if (saved_terminal.have_termios) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_terminal.original);
}

constexpr int RESTORING_SIGNALS[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void on_fatal_signal(int sig) {
    restore_terminal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void write_all(const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(STDOUT_FILENO, s.data() + done, s.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        done += size_t(n);
    }
}

long now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

enum class Graphics { text, sixel, kitty };

class TerminalBackend final : public DriverBackend, public BiosInputSource, public SpeakerSink {
public:
    explicit TerminalBackend(const drvimg::Settings& settings) : settings_(settings) {}
    ~TerminalBackend() override { close(); }

    void open(Framebuffer& fb) override {
        fb_ = &fb;
        if (tcgetattr(STDIN_FILENO, &saved_terminal.original) == 0) {
            saved_terminal.have_termios = true;
            termios raw = saved_terminal.original;
            // Every key goes to the program: Ctrl-C, Ctrl-S and Ctrl-Z are commands here.
            raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
            raw.c_lflag &= ~tcflag_t(ECHO | ICANON | ISIG | IEXTEN);
            raw.c_cc[VMIN] = 0;
            raw.c_cc[VTIME] = 0;
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
        }
        write_all("\x1b[?1049h\x1b[?25l\x1b=\x1b[2J");
        detect();
        std::string leave = keyboard_protocol_off_ + "\x1b>\x1b[0m\x1b[?25h\x1b[?1049l";
        std::memcpy(saved_terminal.leave, leave.data(), std::min(leave.size(), sizeof saved_terminal.leave));
        saved_terminal.leave_length = std::min(leave.size(), sizeof saved_terminal.leave);
        saved_terminal.active = true;
        for (int sig : RESTORING_SIGNALS) std::signal(sig, on_fatal_signal);
        // Pictures in the library may be drawn in fonts not loaded now: the English fonts of
        // the current directory help to read them.
        reader_.add_fonts_of_directory(".");
        bios_set_input_source(this);
        speaker_set_sink(this);
    }

    void close() override {
        if (!fb_) return;
        if (bios_input_source() == this) bios_set_input_source(nullptr);
        speaker_set_sink(nullptr);
        restore_terminal();
        for (int sig : RESTORING_SIGNALS) std::signal(sig, SIG_DFL);
        fb_ = nullptr;
    }

    void wait_for_input() override {
        present();
        if (deliver_one()) return;
        uint32_t tick = bios_ticks();
        // Sleep in poll until input arrives or the next timer tick, so blinking goes on.
        while (bios_ticks() == tick) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            int r = poll(&p, 1, 20);
            if (r > 0) {
                read_input();
                if (deliver_one()) return;
            } else if (r < 0 && errno != EINTR) {
                bios_wait_next_tick();
            }
        }
        if (decoder_.has_pending()) {
            decoder_.flush_pending_escape();
            queue_keys();
            deliver_one();
        }
    }

    void play_tone(uint16_t, uint16_t duration_ms) override {
        write_all("\a");
        timespec t{duration_ms / 1000, long(duration_ms % 1000) * 1000000L};
        nanosleep(&t, nullptr);
    }

    // Bytes written so far, for the benchmark.
    size_t bytes_written() const { return bytes_written_; }

private:

    void detect() {
        // Ask; never assume. Every terminal answers the device-attributes query, so its reply
        // ends the wait.
        write_all("\x1b[?u\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c");
        long until = now_ms() + 500;
        while (!decoder_.saw_device_attributes() && now_ms() < until) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) read_input();
        }
        decoder_.take_keys();  // anything typed meanwhile is dropped with the replies
        if (decoder_.saw_kitty_keyboard_reply()) {
            write_all("\x1b[>1u");
            keyboard_protocol_off_ = "\x1b[<u";
        } else {
            write_all("\x1b[>4;2m");
            keyboard_protocol_off_ = "\x1b[>4;0m";
        }
        const char* forced = std::getenv("VEK_TERMINAL_GRAPHICS");
        std::string mode = forced ? forced : "";
        if (mode == "text")
            graphics_ = Graphics::text;
        else if (mode == "sixel" || (mode.empty() && decoder_.saw_sixel()))
            graphics_ = Graphics::sixel;
        else if (mode == "kitty" || (mode.empty() && decoder_.saw_kitty_graphics_ok()))
            graphics_ = Graphics::kitty;
    }

    void present() {
        if (!fb_ || fb_->generation() == shown_generation_) return;
        shown_generation_ = fb_->generation();
        std::string out;
        if (graphics_ == Graphics::sixel)
            out = sixel_frame(*fb_, settings_);
        else if (graphics_ == Graphics::kitty)
            out = kitty_frame(*fb_);
        else {
            reader_.update_fonts(driver_font_buffers());
            out = text_.render(*fb_, reader_);
        }
        bytes_written_ += out.size();
        write_all(out);
    }

    void read_input() {
        char buf[256];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n > 0) {
            decoder_.feed(buf, size_t(n));
            // A lone ESC: wait a moment for the rest of a sequence before taking it as Esc.
            if (decoder_.has_pending()) {
                pollfd p{STDIN_FILENO, POLLIN, 0};
                if (poll(&p, 1, 30) > 0) {
                    n = read(STDIN_FILENO, buf, sizeof buf);
                    if (n > 0) decoder_.feed(buf, size_t(n));
                }
                if (decoder_.has_pending()) decoder_.flush_pending_escape();
            }
        } else if (n == 0) {
            // The terminal is gone: leave as the user would, through the leave question.
            if (!hung_up_) {
                hung_up_ = true;
                waiting_.push_back(TerminalKey{PC_WORD_ALT_X, SHIFT_FLAG_ALT});
                waiting_.push_back(TerminalKey{pc_word(PC_SCAN_Y, 'y'), 0});
            }
        }
        queue_keys();
    }

    void queue_keys() {
        for (const TerminalKey& k : decoder_.take_keys()) waiting_.push_back(k);
    }

    // One key at a time, with the flags it was typed with, as a keyboard would.
    bool deliver_one() {
        if (waiting_.empty()) return false;
        TerminalKey k = waiting_.front();
        waiting_.pop_front();
        bios_set_shift_flags(k.flags);
        bios_key_push(k.word);
        return true;
    }

    drvimg::Settings settings_;
    Framebuffer* fb_ = nullptr;
    uint64_t shown_generation_ = ~0ull;
    Graphics graphics_ = Graphics::text;
    std::string keyboard_protocol_off_;
    TerminalKeyDecoder decoder_;
    std::deque<TerminalKey> waiting_;
    CellReader reader_;
    TerminalTextRenderer text_;
    size_t bytes_written_ = 0;
    bool hung_up_ = false;
};

}  // namespace

std::unique_ptr<DriverBackend> make_terminal_backend(const drvimg::Settings& settings) {
    return std::make_unique<TerminalBackend>(settings);
}
