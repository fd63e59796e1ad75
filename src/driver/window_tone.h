// The speaker of the window: square waves through SDL audio, played by a thread of its own, so
// that a tone never holds up the program: play_tone queues the tone and returns at once (a
// refused key in a burst of keys beeps without delaying the next key or the next frame).
//
// The audio device is opened at the first tone, trying SDL's audio drivers in turn (a sound
// server, then ALSA, ...) with the libraries' own complaints kept off the terminal, and closed
// again after a few idle seconds, so that an idle program keeps no audio thread busy. When no
// driver finds a device, the user is told once, in one line, that tones are off.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/speaker.h"

class WindowSpeaker final : public SpeakerSink {
public:
    WindowSpeaker();
    ~WindowSpeaker() override;
    WindowSpeaker(const WindowSpeaker&) = delete;
    WindowSpeaker& operator=(const WindowSpeaker&) = delete;

    // Queues the tone and returns. A tone that would start more than a short while from now
    // (a long burst of refused keys) is dropped, so the beeping ends soon after the keys.
    void play_tone(uint16_t frequency_hz, uint16_t duration_ms) override;
    // Returns when every queued tone has been played out (or dropped for want of a device).
    void drain();
    // Stops the thread and closes the device; the next tone starts it again.
    void shut();

    // The audio driver in use ("" when none), once a tone has been handled.
    std::string driver();

private:
    struct Tone {
        uint16_t frequency_hz, duration_ms;
    };
    void run();
    bool open_device();
    void close_device();
    void play(const Tone& t);

    std::mutex m_;
    std::condition_variable wake_, idle_;
    std::deque<Tone> waiting_;
    std::thread thread_;
    bool stop_ = false;
    bool busy_ = false;
    // The monotonic time in ms at which the sound already queued ends.
    uint64_t queued_until_ms_ = 0;

    // Owned by the thread.
    uint32_t device_ = 0;
    int rate_ = 0;
    bool failed_ = false;
    bool told_ = false;  // that tones are off: once for the speaker's life
    std::string driver_;
};

// The samples of a square wave: signed 16-bit, mono, count of them at rate; phase carries
// over between calls (in half periods).
void square_wave(int16_t* out, int count, int rate, uint16_t frequency_hz, int16_t amplitude);
