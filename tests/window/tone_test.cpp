// The window's speaker through SDL's disk audio driver, which writes what it would play to
// a file: a square wave of the asked frequency and length.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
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

TEST(Tones, SquareWavesOfTheAskedFrequencyAndLength) {
    TempDir dir;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", dir.file("tones.raw").c_str(), 1);
    auto took = [](auto f) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    };
    {
        WindowSpeaker speaker;
        EXPECT_GE(took([&] { speaker.play_tone(5000, 50); }), 50) << "returns after its tone";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_GE(took([&] { speaker.play_tone(3000, 80); }), 80);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        speaker.shut();
    }
    unsetenv("SDL_AUDIODRIVER");
    std::ifstream in(dir.file("tones.raw"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);

    std::vector<Burst> b = bursts(samples);
    ASSERT_EQ(b.size(), 2u) << "two tones with silence between them";
    const double RATE = 48000;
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

TEST(Tones, SquareWaveSamples) {
    // 6000 Hz at 48000 samples a second: four high, four low.
    int16_t s[16];
    square_wave(s, 16, 48000, 6000, 100);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s[i], (i / 4) % 2 ? -100 : 100) << i;
    square_wave(s, 16, 48000, 0, 100);  // frequency 0 is silence
    for (int16_t v : s) EXPECT_EQ(v, 0);
}

}  // namespace
