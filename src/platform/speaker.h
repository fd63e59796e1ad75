// The PC speaker: a square-wave tone of a given frequency for a given time. A back end that
// can sound plays it; without one the call only takes its time.
#pragma once

#include <cstdint>

class SpeakerSink {
public:
    virtual ~SpeakerSink() = default;
    // Plays the tone and returns when it has ended.
    virtual void play_tone(uint16_t frequency_hz, uint16_t duration_ms) = 0;
};

void speaker_set_sink(SpeakerSink* sink);
// Switch the speaker on at frequency_hz, wait duration_ms, switch it off.
void speaker_tone(uint16_t frequency_hz, uint16_t duration_ms);
