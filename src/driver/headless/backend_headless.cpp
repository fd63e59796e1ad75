#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "driver/backend.h"
#include "driver/driver_exit.h"
#include "driver/headless/headless.h"
#include "driver/headless/key_script.h"
#include "driver/png_image.h"
#include "platform/bios.h"
#include "platform/settings.h"

class HeadlessBackend;

namespace {

struct HeadlessConfig {
    std::optional<std::string> script_text;
    std::function<void()> on_end;
    std::string tone_log;
    HeadlessBackend* open_backend = nullptr;
};

HeadlessConfig& config() {
    static HeadlessConfig c;
    return c;
}

// The script VEK_KEYS stands for, read as a stream: the file it names, or else its own text.
// Every token is checked before the first key is pressed (a bad one ends the program with
// status 2 before it starts); the file is then read a second time, step by step.
std::unique_ptr<std::istream> script_from_environment() {
    const char* value = std::getenv("VEK_KEYS");
    if (!value) return std::make_unique<std::istringstream>("");
    struct stat st;
    if (stat(value, &st) == 0 && S_ISREG(st.st_mode)) return std::make_unique<std::ifstream>(value, std::ios::binary);
    return std::make_unique<std::istringstream>(value);
}

[[noreturn]] void refuse_script(const std::string& error) { driver_exit(DriverExit::bad_key_script, error); }

}  // namespace

class HeadlessBackend final : public DriverBackend {
public:
    void open(const BackendScreen& screen) override {
        fb_ = &screen.fb;
        tones_to_stderr_ = setting_on("vekvideo", "VEK_TONES", "tones are not written");
        std::string error;
        if (config().script_text) {
            if (!load(*config().script_text, &error)) refuse_script(error);
        } else {
            if (!check_key_script(*script_from_environment(), &error)) refuse_script(error);
            start(script_from_environment());
        }
        config().open_backend = this;
    }

    bool load(const std::string& text, std::string* error) {
        std::istringstream check(text);
        if (!check_key_script(check, error)) return false;
        start(std::make_unique<std::istringstream>(text));
        return true;
    }

    void close() override {
        if (config().open_backend == this) config().open_backend = nullptr;
        fb_ = nullptr;
    }

    ~HeadlessBackend() override { close(); }

    void wait_for_input() override {
        if (idle_until_ && idle()) return;
        ScriptStep s;
        std::string error;
        for (;;) {
            switch (next_step(&s, &error)) {
                case KeyScriptReader::Result::step:
                    if (s.kind == ScriptStep::Kind::snap) {
                        snap(s.file);
                        continue;
                    }
                    if (s.kind == ScriptStep::Kind::idle) {
                        idle_until_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(s.idle_ms);
                        if (idle()) return;
                        continue;
                    }
                    bios_set_shift_flags(s.flags);
                    bios_key_push(s.word);
                    return;
                case KeyScriptReader::Result::end: script_ended(); return;
                // Only when the file changed after it was checked.
                case KeyScriptReader::Result::error: refuse_script(error);
            }
        }
    }

    // The program took a key and looks again before it has drawn all of its effect: the
    // script's next key is typed ahead, as a person typing faster than the screen would; a
    // picture, an idle stretch or the script's end waits for the program's next wait, so that
    // what it shows is the last key's whole effect.
    void deliver_pending() override {
        if (idle_until_ || held_) return;
        ScriptStep s;
        std::string error;
        KeyScriptReader::Result r = next_step(&s, &error);
        if (r == KeyScriptReader::Result::step && s.kind != ScriptStep::Kind::snap && s.kind != ScriptStep::Kind::idle) {
            bios_set_shift_flags(s.flags);
            bios_key_push(s.word);
            return;
        }
        held_ = Held{r, s, error};
    }

    void play_tone(uint16_t frequency_hz, uint16_t duration_ms) override {
        std::string& log = config().tone_log;
        if (!log.empty()) log += ' ';
        log += std::to_string(frequency_hz) + "/" + std::to_string(duration_ms);
        if (tones_to_stderr_) std::fprintf(stderr, "tone %u Hz %u ms\n", frequency_hz, duration_ms);
    }

private:
    // A step read ahead by deliver_pending and left for the next wait.
    struct Held {
        KeyScriptReader::Result result;
        ScriptStep step;
        std::string error;
    };

    KeyScriptReader::Result next_step(ScriptStep* s, std::string* error) {
        if (held_) {
            Held h = std::move(*held_);
            held_.reset();
            *s = h.step;
            *error = h.error;
            return h.result;
        }
        return reader_ ? reader_->next(s, error) : KeyScriptReader::Result::end;
    }

    // Within an idle: step, sleeps as a back end with a display does: until the tick the
    // program wants, or to the step's end when it wants none. True when the program is to look
    // again (its tick came); false once the step is over.
    bool idle() {
        using Clock = std::chrono::steady_clock;
        Clock::time_point now = Clock::now();
        if (now >= *idle_until_) {
            idle_until_.reset();
            return false;
        }
        uint32_t ms = bios_ms_until_wanted_tick();
        Clock::duration left = *idle_until_ - now;
        if (ms != BIOS_NO_TICK_WANTED && std::chrono::milliseconds(ms) < left) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return true;
        }
        std::this_thread::sleep_for(left);
        idle_until_.reset();
        return false;
    }

    void start(std::unique_ptr<std::istream> stream) {
        reader_.reset();
        held_.reset();
        stream_ = std::move(stream);
        reader_ = std::make_unique<KeyScriptReader>(*stream_);
    }

    // A picture that cannot be written ends the run at once with a status of its own: going on
    // would end as if every picture the script asked for were there.
    void snap(const std::string& file) {
        std::string error;
        if (fb_ && !write_screen_png(*fb_, file, &error)) driver_exit(DriverExit::picture_not_written, error);
    }

    void script_ended() {
        if (config().on_end) {
            config().on_end();
            return;
        }
        if (const char* screen = std::getenv("VEK_SCREEN")) snap(screen);
        driver_exit(DriverExit::key_script_ended);
    }

    Framebuffer* fb_ = nullptr;
    bool tones_to_stderr_ = false;
    std::unique_ptr<std::istream> stream_;
    std::unique_ptr<KeyScriptReader> reader_;
    std::optional<std::chrono::steady_clock::time_point> idle_until_;  // within an idle: step
    std::optional<Held> held_;
};

bool headless_set_script(const std::string& text, std::string* error) {
    config().script_text = text;
    std::string ignored;
    if (HeadlessBackend* b = config().open_backend) return b->load(text, error ? error : &ignored);
    std::istringstream check(text);
    return check_key_script(check, error ? error : &ignored);
}
void headless_set_script_end(std::function<void()> on_end) { config().on_end = std::move(on_end); }

void headless_reset() {
    config().script_text.reset();
    config().on_end = nullptr;
    config().tone_log.clear();
}

const std::string& headless_tone_log() { return config().tone_log; }

std::unique_ptr<DriverBackend> make_headless_backend(const drvimg::Settings&) {
    return std::make_unique<HeadlessBackend>();
}
