/*
 * Hands each tone to the registered sink, which is not owned here and must outlive its use;
 * without one, sleeps instead.
 */
#include "platform/speaker.h"

#include <chrono>
#include <thread>

namespace {
SpeakerSink* current_sink = nullptr;
}

void speaker_set_sink(SpeakerSink* sink) { current_sink = sink; }

void speaker_tone(uint16_t frequency_hz, uint16_t duration_ms) {
    if (current_sink)
        current_sink->play_tone(frequency_hz, duration_ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(duration_ms));
}
