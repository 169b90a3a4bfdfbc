// Guards the sounds computed in code: exact lengths, the recipes' peaks, the silent first frame,
// the formulas themselves at chosen frames, and identical output on every build.
#include "core/audio/library/ClickSynthesis.h"
#include "core/audio/library/SoundNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace kivo {
namespace {

float peak(const PcmBuffer& b) {
    float m = 0.0F;
    for (std::uint32_t i = 0; i < b.frameLength; ++i) {
        m = std::max(m, std::abs(b.channels[0][i]));
    }
    return m;
}

TEST(TickSynthesis, EveryTickPeaksAtItsRecipeLevelWithTheRecipeLength) {
    for (HapticTickSound tick : allCases<HapticTickSound>()) {
        SCOPED_TRACE(std::string(sampleName(tick)));
        const TickRecipe& recipe = tickRecipe(tick);
        const auto buffer = makeTickBuffer(recipe, kCanonicalFormat);
        ASSERT_TRUE(buffer.has_value());
        EXPECT_EQ(buffer->frameLength,
                  static_cast<std::uint32_t>(std::trunc(48000.0 * recipe.duration)));
        EXPECT_EQ(buffer->frameCapacity, buffer->frameLength);
        EXPECT_NEAR(peak(*buffer), recipe.peak, recipe.peak * 2e-7F);
        EXPECT_EQ(buffer->channels[0][0], 0.0F);
    }
    EXPECT_EQ(makeTickBuffer(tickRecipe(HapticTickSound::crisp), kCanonicalFormat)->frameLength,
              960U);
    EXPECT_EQ(
        makeTickBuffer(tickRecipe(HapticTickSound::deepTactile), kCanonicalFormat)->frameLength,
        2208U);
}

TEST(TickSynthesis, TwoBuildsAreSampleForSampleIdentical) {
    for (HapticTickSound tick : allCases<HapticTickSound>()) {
        const auto a = makeTickBuffer(tickRecipe(tick), kCanonicalFormat);
        const auto b = makeTickBuffer(tickRecipe(tick), kCanonicalFormat);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->channels, b->channels) << sampleName(tick);
    }
}

// The unscaled sample of the soft tick at frame i, computed here from the recipe table
// independently of the library (including the noise generator's first steps).
double softTickUnscaled(int frame) {
    std::uint64_t s = 11400714819323198485ULL;
    double white = 0.0;
    double previous = 0.0;
    for (int i = 0; i <= frame; ++i) {
        previous = white;
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        white = 2.0 * (static_cast<double>(s >> 40U) / 16777216.0) - 1.0;
    }
    const double t = frame / 48000.0;
    const double pi2 = 2.0 * std::numbers::pi;
    const double tonal = 1.0 * std::sin(pi2 * 2100 * t) * std::exp(-t / 0.006) +
                         0.45 * std::sin(pi2 * 3050 * t) * std::exp(-t / 0.0042) +
                         0.2 * std::sin(pi2 * 4200 * t) * std::exp(-t / 0.0028);
    const double noise = 0.12 * (white - previous);
    double x = std::tanh(0.85 * (std::exp(-t / 0.0009) * noise + tonal));
    if (t < 0.0003) {
        x *= t / 0.0003;
    }
    return x;
}

TEST(TickSynthesis, SamplesFollowTheRecipeFormulaUpToTheCommonScale) {
    const auto buffer = makeTickBuffer(tickRecipe(HapticTickSound::soft), kCanonicalFormat);
    ASSERT_TRUE(buffer.has_value());
    // The ratio stored / formula is the one normalising scale for every frame.
    const double scale = buffer->channels[0][20] / softTickUnscaled(20);
    for (int frame : {1, 7, 14, 15, 100, 700, 1439}) {
        EXPECT_NEAR(buffer->channels[0][static_cast<std::size_t>(frame)],
                    softTickUnscaled(frame) * scale, 1e-6)
            << "frame " << frame;
    }
}

// Every unscaled frame of a tick at 48 kHz, in double precision, in one pass over the noise.
std::vector<double> unscaledTick(const TickRecipe& recipe) {
    const auto frames = static_cast<int>(std::trunc(48000.0 * recipe.duration));
    std::vector<double> out;
    std::uint64_t s = 11400714819323198485ULL;
    double previous = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = i / 48000.0;
        double tonal = 0.0;
        for (const TickPartial& p : recipe.partials) {
            tonal += p.amplitude * std::sin(2.0 * std::numbers::pi * p.frequency * t) *
                     std::exp(-t / p.decay);
        }
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        const double white = 2.0 * (static_cast<double>(s >> 40U) / 16777216.0) - 1.0;
        const double noise = recipe.noiseAmount * (white - previous);
        previous = white;
        double x = std::tanh(recipe.drive * (std::exp(-t / recipe.noiseDecay) * noise + tonal));
        if (t < 0.0003) {
            x *= t / 0.0003;
        }
        out.push_back(x);
    }
    return out;
}

// The normalising factor is a single-precision division of the peak by the largest magnitude
// rounded to float; dividing in double and rounding once gives a factor one ulp off for some
// ticks (metallic, tactile, deepTactile), which moves their samples off the reference sound.
TEST(TickSynthesis, ScaleIsThePeakOverTheLargestMagnitudeInSinglePrecision) {
    for (HapticTickSound tick : allCases<HapticTickSound>()) {
        SCOPED_TRACE(std::string(sampleName(tick)));
        const TickRecipe& recipe = tickRecipe(tick);
        const std::vector<double> unscaled = unscaledTick(recipe);
        double largest = 0.0;
        for (double x : unscaled) {
            largest = std::max(largest, std::abs(x));
        }
        const float scale = recipe.peak / static_cast<float>(largest);
        const auto buffer = makeTickBuffer(recipe, kCanonicalFormat);
        ASSERT_TRUE(buffer.has_value());
        ASSERT_EQ(buffer->frameLength, unscaled.size());
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < unscaled.size(); ++i) {
            mismatches += buffer->channels[0][i] != static_cast<float>(unscaled[i]) * scale;
        }
        EXPECT_EQ(mismatches, 0U);
    }
}

TEST(TickSynthesis, TooShortOrChannelLessFormatGivesNone) {
    EXPECT_FALSE(makeTickBuffer(tickRecipe(HapticTickSound::crisp), {40.0, 1}).has_value());
    EXPECT_FALSE(makeTickBuffer(tickRecipe(HapticTickSound::crisp), {48000.0, 0}).has_value());
}

double fallbackAt(int frame) {
    const double t = frame / 48000.0;
    const double pi2 = 2.0 * std::numbers::pi;
    double x = std::tanh((0.7 * std::sin(pi2 * 1800 * t) * std::exp(-t / 0.003) +
                          0.5 * std::sin(pi2 * 220 * t) * std::exp(-t / 0.014)) *
                         0.8);
    if (t < 0.0003) {
        x *= t / 0.0003;
    }
    return 0.4 * x;
}

TEST(FallbackClick, ThirtyMillisecondsFromSilenceToBelowPointFour) {
    const auto click = makeFallbackClick(kCanonicalFormat, kFallbackLowHz, kFallbackHighHz);

    ASSERT_TRUE(click.has_value());
    EXPECT_EQ(click->frameLength, 1440U);
    EXPECT_EQ(click->channels[0][0], 0.0F);
    EXPECT_LT(peak(*click), 0.4F);
    EXPECT_GT(peak(*click), 0.2F);
    // Frames 1 and 14 are on the 0.3 ms onset ramp, 15 and later at the full envelope.
    for (int frame : {1, 14, 15, 16, 200, 1439}) {
        EXPECT_FLOAT_EQ(click->channels[0][static_cast<std::size_t>(frame)],
                        static_cast<float>(fallbackAt(frame)))
            << "frame " << frame;
    }
}

} // namespace
} // namespace kivo
