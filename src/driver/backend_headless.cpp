/*
 * Plays a scripted list of keys and screen snapshots in place of a user, and logs tones as text
 * instead of sounding them. Opening parses the script and registers the back end as key source and
 * speaker sink; from then on each wait for input moves the script forward. The settings live in
 * one process-wide object, so a script, an end handler and the tone log can be handled from
 * outside whether or not a back end is open.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>

#include "driver/backend.h"
#include "driver/headless.h"
#include "driver/key_script.h"
#include "driver/png_image.h"
#include "platform/bios.h"
#include "platform/speaker.h"

// Declared outside the unnamed namespace so that the pointer in the configuration refers to the
// class defined further down.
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

// The script VEK_KEYS stands for: the file it names, or else its own text.
std::string script_from_environment() {
    const char* value = std::getenv("VEK_KEYS");
    if (!value) return "";
    struct stat st;
    if (stat(value, &st) == 0 && S_ISREG(st.st_mode)) {
        std::ifstream in(value, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    return value;
}

}  // namespace

class HeadlessBackend final : public DriverBackend, public BiosInputSource, public SpeakerSink {
public:
    void open(Framebuffer& fb) override {
        fb_ = &fb;
        // A script that was set wins over VEK_KEYS even when it is empty, because the test is
        // whether the optional holds a value.
        std::string text = config().script_text ? *config().script_text : script_from_environment();
        std::string error;
        if (!parse_key_script(text, &steps_, &error)) {
            std::fprintf(stderr, "vekvideo: %s\n", error.c_str());
            std::exit(2);
        }
        bios_set_input_source(this);
        speaker_set_sink(this);
        config().open_backend = this;
    }

    // Parses into a local list first, so a script with an error leaves the running steps and
    // position untouched.
    bool load(const std::string& text, std::string* error) {
        std::vector<ScriptStep> steps;
        if (!parse_key_script(text, &steps, error)) return false;
        steps_ = std::move(steps);
        next_ = 0;
        return true;
    }

    void close() override {
        if (bios_input_source() == this) bios_set_input_source(nullptr);
        speaker_set_sink(nullptr);
        if (config().open_backend == this) config().open_backend = nullptr;
        fb_ = nullptr;
    }

    ~HeadlessBackend() override { close(); }

    // Takes any snapshots due, then delivers one key. For key, snap, key the second wait writes
    // the picture, after the program has dealt with the first key, and then pushes the second.
    void wait_for_input() override {
        while (next_ < steps_.size() && steps_[next_].kind == ScriptStep::Kind::snap) snap(steps_[next_++].file);
        if (next_ < steps_.size()) {
            const ScriptStep& s = steps_[next_++];
            // The flags are set before the word is pushed, so they already fit the key when the
            // program reads it.
            bios_set_shift_flags(s.flags);
            bios_key_push(s.word);
            return;
        }
        script_ended();
    }

    void play_tone(uint16_t frequency_hz, uint16_t duration_ms) override {
        std::string& log = config().tone_log;
        if (!log.empty()) log += ' ';
        log += std::to_string(frequency_hz) + "/" + std::to_string(duration_ms);
        if (std::getenv("VEK_TONES")) std::fprintf(stderr, "tone %u Hz %u ms\n", frequency_hz, duration_ms);
    }

private:
    void snap(const std::string& file) {
        std::string error;
        if (fb_ && !write_screen_png(*fb_, file, &error)) std::fprintf(stderr, "vekvideo: %s\n", error.c_str());
    }

    // With a handler set, control returns to the waiting program without a key, and every further
    // wait calls the handler again. Otherwise the process exits with 3, distinct from the 2 of an
    // unparsable script.
    void script_ended() {
        if (config().on_end) {
            config().on_end();
            return;
        }
        if (const char* screen = std::getenv("VEK_SCREEN")) snap(screen);
        std::fprintf(stderr, "key script ended\n");
        std::fflush(stdout);
        std::exit(3);
    }

    Framebuffer* fb_ = nullptr;
    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
};

// An open back end restarts at the new script's first step. With none open, the parse here only
// reports errors, and the stored text is parsed again on opening.
bool headless_set_script(const std::string& text, std::string* error) {
    config().script_text = text;
    std::string ignored;
    if (HeadlessBackend* b = config().open_backend) return b->load(text, error ? error : &ignored);
    std::vector<ScriptStep> steps;
    return parse_key_script(text, &steps, error ? error : &ignored);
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
