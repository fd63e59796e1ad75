// The speaker of the window: square waves through SDL audio. The audio device is opened at
// the first tone and closed again after a few idle seconds, so that an idle program keeps no
// audio thread busy.
#pragma once

#include <cstdint>

#include "platform/speaker.h"

class WindowSpeaker final : public SpeakerSink {
public:
    ~WindowSpeaker() override;
    // Returns when the tone has ended; without sound it only takes its time.
    void play_tone(uint16_t frequency_hz, uint16_t duration_ms) override;
    // Called while the program waits: lets go of the device once it has been idle a while.
    void idle();
    void shut();

private:
    bool open_device();

    uint32_t device_ = 0;
    int rate_ = 0;
    bool failed_ = false;
    bool subsystem_ = false;
    uint64_t last_tone_ms_ = 0;
};

// The samples of a square wave: signed 16-bit, mono, count of them at rate; phase carries
// over between calls (in half periods).
void square_wave(int16_t* out, int count, int rate, uint16_t frequency_hz, int16_t amplitude);
