// Guards the master bus's safety limiter: nothing at or below −1 dBFS is touched by a single
// bit, nothing ever leaves it above −1 dBFS however many sounds coincide, and after a loud
// moment the gain comes back to exactly unity.
#include "EngineFixture.h"
#include "core/audio/engine/PeakLimiter.h"
#include "core/util/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace kivo {
namespace {

constexpr float kCeiling = PeakLimiter::kCeiling;

std::vector<float> sine(std::size_t frames, double hz, float peak) {
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        out[i] = peak * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / 48000.0));
    }
    return out;
}

float peakOf(const std::vector<float>& samples, std::size_t from = 0) {
    float peak = 0.0F;
    for (std::size_t i = from; i < samples.size(); ++i) {
        peak = std::max(peak, std::fabs(samples[i]));
    }
    return peak;
}

// Processes in the engine's 256-frame blocks, as the render thread does.
std::vector<float> limited(std::vector<float> samples, PeakLimiter& limiter) {
    for (std::size_t i = 0; i < samples.size(); i += 256) {
        limiter.process(samples.data() + i, std::min<std::size_t>(256, samples.size() - i));
    }
    return samples;
}

bool bitIdentical(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(PeakLimiter, SignalsAtOrBelowTheCeilingPassBitIdentical) {
    const std::vector<std::vector<float>> signals{
        sine(4800, 440.0, 0.5F),
        sine(4800, 3000.0, kCeiling),
        std::vector<float>(1000, -kCeiling),
        std::vector<float>(1000, 0.0F),
        std::vector<float>(1000, std::numeric_limits<float>::denorm_min()),
    };
    for (std::size_t s = 0; s < signals.size(); ++s) {
        PeakLimiter limiter(48000.0);
        EXPECT_TRUE(bitIdentical(limited(signals[s], limiter), signals[s])) << "signal " << s;
        EXPECT_EQ(limiter.gain(), 1.0F);
    }
}

TEST(PeakLimiter, NoSampleEverLeavesAboveTheCeiling) {
    Random random(2024);
    for (int trial = 0; trial < 20; ++trial) {
        // Bursts of random level up to 8× full scale between quiet stretches.
        std::vector<float> signal(48000);
        for (std::size_t i = 0; i < signal.size(); ++i) {
            const bool burst = (i / 3000) % 2 == 1;
            const float level = burst ? random.uniformFloat(0.0F, 8.0F) : 0.2F;
            signal[i] = level * random.uniformFloat(-1.0F, 1.0F);
        }
        PeakLimiter limiter(48000.0);
        EXPECT_LE(peakOf(limited(signal, limiter)), kCeiling) << "trial " << trial;
    }
}

TEST(PeakLimiter, AfterALoudMomentTheGainReturnsToExactlyUnity) {
    std::vector<float> loud(480, 1.1F);
    const std::vector<float> quiet = sine(48000, 440.0, 0.3F); // 1 s
    std::vector<float> signal = loud;
    signal.insert(signal.end(), quiet.begin(), quiet.end());
    PeakLimiter limiter(48000.0);

    const std::vector<float> out = limited(signal, limiter);

    EXPECT_NEAR(out[0], kCeiling, 1e-6F);
    // Released, not muted: 10 ms after the peak the quiet sound is still at 80 % or more.
    EXPECT_GT(std::fabs(out[480 + 120]), 0.8F * std::fabs(signal[480 + 120]));
    // Within a second the gain is unity again and the rest passes bit for bit.
    EXPECT_EQ(limiter.gain(), 1.0F);
    const std::vector<float> tail(out.end() - 4800, out.end());
    EXPECT_TRUE(bitIdentical(tail, std::vector<float>(signal.end() - 4800, signal.end())));
}

TEST(PeakLimiter, NonFiniteSamplesBecomeSilence) {
    std::vector<float> signal{0.5F, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 0.25F};
    PeakLimiter limiter(48000.0);
    const std::vector<float> out = limited(signal, limiter);
    EXPECT_EQ(out, (std::vector<float>{0.5F, 0.0F, 0.0F, 0.0F, 0.25F}));
    EXPECT_EQ(limiter.gain(), 1.0F);
}

TEST(PeakLimiter, TheEnginesMainMixerEndsInIt) {
    test::EngineFixture f(AudioEngine::kDefaultRingCapacity, MasterLimit::on);
    MixerNode& submixer = f.engine.createMixer();
    std::vector<PlayerNode*> voices;
    for (int i = 0; i < 8; ++i) {
        voices.push_back(&f.engine.createPlayer(submixer));
    }
    f.start();
    for (PlayerNode* voice : voices) {
        voice->play();
        voice->scheduleBuffer(*test::constant(600, 0.1375F)); // eight sum to 1.1
    }

    const std::vector<float> out = f.output.pull(600);

    EXPECT_LE(peakOf(out), kCeiling);
    EXPECT_NEAR(out[0], kCeiling, 1e-6F);
}

} // namespace
} // namespace kivo
