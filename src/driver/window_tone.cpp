/*
 * Plays square-wave tones through SDL from a worker thread, so play_tone returns without waiting
 * for the sound device. play_tone puts tones in waiting_, and run takes them out one by one, opens
 * the device when needed and queues the samples. The mutex m_ guards the state shared with
 * callers, above all the waiting tones and queued_until_ms_, the estimated end of the queued
 * sound. The worker lets the device go after a quiet spell, and shut ends the thread; a later tone
 * starts a new one.
 */
#include "driver/window_tone.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/system_allocations.h"

namespace {

constexpr int16_t AMPLITUDE = 6000;
// The device is let go this long after the last tone has played.
constexpr uint64_t IDLE_CLOSE_MS = 5000;
// A tone that would start later than this (behind a burst of others) is dropped.
constexpr uint64_t MAX_BACKLOG_MS = 200;

// The steady clock keeps the deadlines right when the system time is changed.
uint64_t now_ms() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The audio libraries write their own complaints to stderr when they find no device (ALSA
// alone writes eight lines); while a driver is tried, stderr goes nowhere.
class QuietStderr {
public:
    QuietStderr() {
        // Text written before this point still reaches the real stderr.
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // The redirection holds for the whole process, so other threads lose their stderr output
        // too until the destructor runs. If dup failed, nothing is redirected, since there would
        // be no way back.
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// SDL's own drivers that make no sound: they are used only when asked for by name.
bool silent_driver(const char* name) { return std::strcmp(name, "disk") == 0 || std::strcmp(name, "dummy") == 0; }

}  // namespace

void square_wave(int16_t* out, int count, int rate, uint16_t frequency_hz, int16_t amplitude) {
    if (frequency_hz == 0 || rate <= 0) {
        for (int i = 0; i < count; ++i) out[i] = 0;
        return;
    }
    // Sample i lies in half period floor(i * 2f / rate); even half periods are high.
    for (int i = 0; i < count; ++i) {
        // At 48000 samples a second, 1000 Hz gives half = i / 24: samples 0 to 23 are high, 24 to
        // 47 low. Computing from i each time keeps rounding errors from adding up.
        uint64_t half = uint64_t(i) * 2u * frequency_hz / uint64_t(rate);
        out[i] = (half % 2 == 0) ? amplitude : int16_t(-amplitude);
    }
}

WindowSpeaker::WindowSpeaker() = default;

WindowSpeaker::~WindowSpeaker() { shut(); }

void WindowSpeaker::play_tone(uint16_t frequency_hz, uint16_t duration_ms) {
    std::lock_guard<std::mutex> lock(m_);
    uint64_t now = now_ms();
    uint64_t starts = queued_until_ms_ > now ? queued_until_ms_ : now;
    for (const Tone& t : waiting_) starts += t.duration_ms;
    // With 150 ms of sound still queued and a 100 ms tone waiting, a new tone would start 250 ms
    // from now and is dropped.
    if (starts - now > MAX_BACKLOG_MS) return;
    waiting_.push_back(Tone{frequency_hz, duration_ms});
    // Also true after shut, so the speaker can be used again.
    if (!thread_.joinable()) {
        stop_ = false;
        thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void WindowSpeaker::drain() {
    std::unique_lock<std::mutex> lock(m_);
    // Without a worker there is nothing to wait for, and nobody would signal idle_.
    idle_.wait(lock, [&] { return !thread_.joinable() || (waiting_.empty() && !busy_); });
    uint64_t now = now_ms();
    // An empty list means the samples were handed to SDL, not that they were heard. The remaining
    // time is slept without the lock, so other callers are not held up.
    if (queued_until_ms_ > now) {
        uint64_t left = queued_until_ms_ - now;
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(left));
    }
}

void WindowSpeaker::shut() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
        wake_.notify_one();
    }
    // Joined without holding m_, because the worker needs it to finish. Tones still waiting are
    // not played.
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(m_);
    waiting_.clear();
    queued_until_ms_ = 0;
    // The next tone may look for a device again; told_ stays set, so the message is not repeated.
    failed_ = false;
}

std::string WindowSpeaker::driver() {
    std::lock_guard<std::mutex> lock(m_);
    return driver_;
}

// m_ is held except around play and close_device: both lock it themselves, and it is not
// recursive.
void WindowSpeaker::run() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        if (stop_) break;
        if (waiting_.empty()) {
            idle_.notify_all();
            if (!device_) {
                wake_.wait(lock);
                continue;
            }
            // Sleep until the device has been idle long enough to let it go.
            uint64_t close_at = (queued_until_ms_ > 0 ? queued_until_ms_ : now_ms()) + IDLE_CLOSE_MS;
            uint64_t now = now_ms();
            if (now < close_at) {
                // A new tone or shut ends this wait early; the loop then checks everything afresh.
                wake_.wait_for(lock, std::chrono::milliseconds(close_at - now));
                continue;
            }
            lock.unlock();
            close_device();
            lock.lock();
            continue;
        }
        Tone t = waiting_.front();
        waiting_.pop_front();
        // The tone has left waiting_, so this flag is what tells drain that work is still going
        // on.
        busy_ = true;
        lock.unlock();
        play(t);
        lock.lock();
        busy_ = false;
    }
    lock.unlock();
    close_device();
    lock.lock();
    idle_.notify_all();
}

// Runs on the worker without m_ held. A failure is remembered, so later tones do not try all the
// drivers again until shut clears it.
bool WindowSpeaker::open_device() {
    if (device_) return true;
    if (failed_) return false;
    SystemLibraryAllocations ignored;
    std::vector<std::string> names;
    // SDL_AUDIODRIVER names the drivers to try, in order, separated by commas.
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    if (asked && *asked) {
        std::string list = asked;
        // Empty entries are skipped: "a,,b" gives a and b.
        for (size_t at = 0; at <= list.size();) {
            size_t comma = list.find(',', at);
            if (comma == std::string::npos) comma = list.size();
            if (comma > at) names.push_back(list.substr(at, comma - at));
            at = comma + 1;
        }
    } else {
        for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
            if (!silent_driver(SDL_GetAudioDriver(i))) names.push_back(SDL_GetAudioDriver(i));
    }
    std::string tried;
    for (const std::string& name : names) {
        QuietStderr quiet;
        if (SDL_AudioInit(name.c_str()) != 0) {
            tried += (tried.empty() ? "" : ", ") + name;
            continue;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = 48000;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_) {
            // Only the frequency may differ from the request; SDL converts format and channels
            // itself. The samples must be made at this rate, or the pitch would be off.
            rate_ = have.freq;
            std::lock_guard<std::mutex> lock(m_);
            driver_ = name;
            return true;
        }
        // Takes this driver down before the next name is tried.
        SDL_AudioQuit();
        tried += (tried.empty() ? "" : ", ") + name;
    }
    failed_ = true;
    if (told_) return false;
    told_ = true;
    std::fprintf(stderr, "vekvideo: no sound device answered (tried %s); tones are off\n",
                 tried.empty() ? "no driver" : tried.c_str());
    return false;
}

void WindowSpeaker::close_device() {
    if (!device_) return;
    SystemLibraryAllocations ignored;
    QuietStderr quiet;
    SDL_CloseAudioDevice(device_);
    SDL_AudioQuit();
    device_ = 0;
    std::lock_guard<std::mutex> lock(m_);
    driver_.clear();
}

void WindowSpeaker::play(const Tone& t) {
    if (!open_device()) return;
    // At 48000 samples a second, 100 ms gives 4800 samples.
    int count = int(uint64_t(rate_) * t.duration_ms / 1000);
    std::vector<int16_t> samples(size_t(count > 0 ? count : 0));
    square_wave(samples.data(), count, rate_, t.frequency_hz, AMPLITUDE);
    {
        SystemLibraryAllocations ignored;
        // SDL copies the samples, so the vector may go when this returns, long before the sound
        // ends.
        SDL_QueueAudio(device_, samples.data(), uint32_t(samples.size() * sizeof(int16_t)));
        // A device is opened paused, so without this the queue would stay silent.
        SDL_PauseAudioDevice(device_, 0);
    }
    std::lock_guard<std::mutex> lock(m_);
    uint64_t now = now_ms();
    // Tones add up: if the queue ends at 1000 and it is now 900, a 50 ms tone moves the end to
    // 1050. If the queue has run dry, counting starts from now.
    queued_until_ms_ = (queued_until_ms_ > now ? queued_until_ms_ : now) + t.duration_ms;
}
