#include "driver/window_tone.h"

#include <SDL.h>

#include <chrono>
#include <thread>
#include <vector>

#include "driver/system_allocations.h"

namespace {

constexpr int16_t AMPLITUDE = 6000;
constexpr uint64_t IDLE_CLOSE_MS = 5000;

void sleep_ms(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

void square_wave(int16_t* out, int count, int rate, uint16_t frequency_hz, int16_t amplitude) {
    if (frequency_hz == 0 || rate <= 0) {
        for (int i = 0; i < count; ++i) out[i] = 0;
        return;
    }
    // Sample i lies in half period floor(i * 2f / rate); even half periods are high.
    for (int i = 0; i < count; ++i) {
        uint64_t half = uint64_t(i) * 2u * frequency_hz / uint64_t(rate);
        out[i] = (half % 2 == 0) ? amplitude : int16_t(-amplitude);
    }
}

WindowSpeaker::~WindowSpeaker() { shut(); }

bool WindowSpeaker::open_device() {
    if (device_) return true;
    if (failed_) return false;
    SystemLibraryAllocations ignored;
    if (!subsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failed_ = true;
            return false;
        }
        subsystem_ = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) {
        failed_ = true;
        return false;
    }
    rate_ = have.freq;
    return true;
}

void WindowSpeaker::play_tone(uint16_t frequency_hz, uint16_t duration_ms) {
    if (!open_device()) {
        sleep_ms(duration_ms);
        return;
    }
    int count = int(uint64_t(rate_) * duration_ms / 1000);
    std::vector<int16_t> samples(size_t(count > 0 ? count : 0));
    square_wave(samples.data(), count, rate_, frequency_hz, AMPLITUDE);
    auto start = std::chrono::steady_clock::now();
    SDL_QueueAudio(device_, samples.data(), uint32_t(samples.size() * sizeof(int16_t)));
    SDL_PauseAudioDevice(device_, 0);
    sleep_ms(duration_ms);
    // The device may take a little longer to drain what it was given.
    while (SDL_GetQueuedAudioSize(device_) > 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::milliseconds(duration_ms + 250))
        sleep_ms(1);
    last_tone_ms_ = SDL_GetTicks64();
}

void WindowSpeaker::idle() {
    if (device_ && SDL_GetTicks64() - last_tone_ms_ > IDLE_CLOSE_MS) {
        SystemLibraryAllocations ignored;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
}

void WindowSpeaker::shut() {
    SystemLibraryAllocations ignored;
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    failed_ = false;
}
