// The window's speaker through SDL's disk audio driver, which writes what it would play to
// a file: a square wave of the asked frequency and length.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "driver/window_tone.h"
#include "support/machine.h"

namespace {

struct Burst {
    size_t length = 0;   // samples from the first to the last non-zero one
    size_t changes = 0;  // sign changes inside
};

std::vector<Burst> bursts(const std::vector<int16_t>& s) {
    std::vector<Burst> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == 0) ++i;
        if (i == s.size()) break;
        size_t start = i, last = i, zeros = 0;
        Burst b;
        for (; i < s.size() && zeros < 200; ++i) {
            if (s[i] == 0) {
                ++zeros;
                continue;
            }
            zeros = 0;
            if ((s[i] > 0) != (s[last] > 0)) ++b.changes;
            last = i;
        }
        b.length = last - start + 1;
        out.push_back(b);
    }
    return out;
}

// What SDL's disk driver wrote for the tones that play_tone calls gave: the speaker's thread
// plays them while the calls have long returned.
std::vector<int16_t> played(const std::function<void(WindowSpeaker&)>& calls) {
    TempDir dir;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", dir.file("tones.raw").c_str(), 1);
    {
        WindowSpeaker speaker;
        calls(speaker);
        speaker.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the device's own buffer
        speaker.shut();
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(dir.file("tones.raw"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

constexpr double RATE = 48000;

TEST(Tones, SquareWavesOfTheAskedFrequencyAndLength) {
    std::vector<int16_t> samples = played([](WindowSpeaker& speaker) {
        speaker.play_tone(5000, 50);
        speaker.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        speaker.play_tone(3000, 80);
    });
    std::vector<Burst> b = bursts(samples);
    ASSERT_EQ(b.size(), 2u) << "two tones with silence between them";
    struct Want {
        double hz, ms;
    } want[] = {{5000, 50}, {3000, 80}};
    for (size_t i = 0; i < 2; ++i) {
        double ms = b[i].length * 1000.0 / RATE;
        double hz = (b[i].changes + 1) / 2.0 / (b[i].length / RATE);
        EXPECT_NEAR(ms, want[i].ms, 1.0) << "tone " << i;
        EXPECT_NEAR(hz, want[i].hz, want[i].hz * 0.02) << "tone " << i;
    }
}

// A macro recording switched to another slot sounds the stop tone and then the start tone:
// queued at once, they follow each other without a gap.
TEST(Tones, TonesQueuedTogetherPlayOneAfterTheOther) {
    std::vector<int16_t> samples = played([](WindowSpeaker& speaker) {
        speaker.play_tone(3000, 80);
        speaker.play_tone(5000, 50);
    });
    std::vector<Burst> b = bursts(samples);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(b[0].length * 1000.0 / RATE, 130, 1.5);
}

// Forty refused keys in a burst each ask for a beep: the beeps that would only start after
// the others are dropped, so the sound ends soon after the keys instead of two seconds later.
TEST(Tones, ABurstOfBeepsIsCutShort) {
    std::vector<int16_t> samples = played([](WindowSpeaker& speaker) {
        for (int i = 0; i < 40; ++i) speaker.play_tone(5000, 50);
    });
    std::vector<Burst> b = bursts(samples);
    ASSERT_GE(b.size(), 1u);
    double total = 0;
    for (const Burst& one : b) total += one.length * 1000.0 / RATE;
    EXPECT_GE(total, 50);
    EXPECT_LE(total, 300) << "beeps queued behind the first ones are dropped";
}

// Without a sound device every driver is tried in turn, none of the audio libraries' own
// complaints reaches the terminal, and one line says that tones are off.
TEST(Tones, NoSoundDeviceIsSaidOnceAndQuietly) {
    TempDir dir;
    // ALSA and sndio pointed at nothing, so that they fail on any machine.
    setenv("SDL_AUDIODRIVER", "alsa,sndio", 1);
    setenv("ALSA_CONFIG_PATH", dir.file("no-such-alsa.conf").c_str(), 1);
    setenv("AUDIODEVICE", "snd/no-such-device", 1);
    std::fflush(stderr);
    int saved = dup(2);
    int log = open(dir.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, 2);
    {
        WindowSpeaker speaker;
        speaker.play_tone(5000, 50);
        speaker.drain();
        EXPECT_EQ(speaker.driver(), "");
        speaker.play_tone(5000, 50);  // no second attempt, no second line
        speaker.drain();
        speaker.shut();
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(log);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("ALSA_CONFIG_PATH");
    unsetenv("AUDIODEVICE");
    std::ifstream in(dir.file("stderr.txt"));
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "vekvideo: no sound device answered (tried alsa, sndio); tones are off\n");
}

TEST(Tones, SquareWaveSamples) {
    // 6000 Hz at 48000 samples a second: four high, four low.
    int16_t s[16];
    square_wave(s, 16, 48000, 6000, 100);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s[i], (i / 4) % 2 ? -100 : 100) << i;
    square_wave(s, 16, 48000, 0, 100);  // frequency 0 is silence
    for (int16_t v : s) EXPECT_EQ(v, 0);
}

}  // namespace
