// Guards the shipped pack against files the player cannot use or that hurt: a missing or
// misnamed file, the wrong format, clipping between samples, DC, a click at the end, a level
// far from its neighbours'.
#include "PackExpectations.h"
#include "ShippedPack.h"
#include "core/audio/analysis/Level.h"
#include "core/audio/analysis/Loudness.h"
#include "core/audio/analysis/TruePeak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kivo::soundpack_test {
namespace {

using namespace kivo::analysis;

TEST(SoundPack, EveryLaunchNameAndReleaseIsA48kHzMonoPcmWav) {
    ASSERT_EQ(shippedPack().size(), 99U);
    ASSERT_EQ(shippedReleases().size(), 22U);
    for (const PackFile* file : everyShippedFile()) {
        const PackFile& f = *file;
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(f.opened) << "missing or unreadable";
        EXPECT_EQ(f.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
        const int subtype = f.format & SF_FORMAT_SUBMASK;
        EXPECT_TRUE(subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_24 ||
                    subtype == SF_FORMAT_FLOAT);
        EXPECT_EQ(f.sampleRate, 48000);
        EXPECT_EQ(f.channels, 1);
    }
}

TEST(SoundPack, DurationsSuitTheirFamily) {
    const auto expected = packExpectations();
    for (const PackFile& f : shippedPack()) {
        SCOPED_TRACE(f.name);
        const Expectation& e = expected.at(f.name);
        EXPECT_GE(f.seconds(), e.minSeconds);
        EXPECT_LE(f.seconds(), e.maxSeconds);
    }
}

TEST(SoundPack, NothingClipsEvenBetweenSamples) {
    const double limit = std::pow(10.0, -1.0 / 20.0);
    for (const PackFile* file : everyShippedFile()) {
        const PackFile& f = *file;
        SCOPED_TRACE(f.name);
        EXPECT_LE(samplePeak(f.samples), limit);
        EXPECT_LE(toDecibels(truePeak(f.samples)), -1.0);
    }
}

TEST(SoundPack, NoFileCarriesDc) {
    for (const PackFile* file : everyShippedFile()) {
        const PackFile& f = *file;
        SCOPED_TRACE(f.name);
        EXPECT_LE(std::abs(mean(f.samples)), 1e-3);
    }
}

// The last 2 ms are silent (a sound cut while still ringing clicks when its buffer ends), and
// the millisecond ending 5 ms before the end is already 40 dB down, so the fade did not chop
// a tail that was still loud.
TEST(SoundPack, EveryOneShotDecaysBeforeItEnds) {
    const auto ms = [](double v) {
        return static_cast<std::size_t>(std::lround(v * kRate / 1000));
    };
    for (const PackFile* file : everyShippedFile()) {
        const PackFile& f = *file;
        if (f.family == Family::loop) {
            continue;
        }
        SCOPED_TRACE(f.name);
        const std::span<const float> all(f.samples);
        ASSERT_GT(all.size(), ms(6.0));
        EXPECT_LE(toDecibels(samplePeak(all.last(ms(2.0)))), -60.0);
        const auto beforeFade = all.subspan(all.size() - ms(6.0), ms(1.0));
        EXPECT_LE(toDecibels(samplePeak(beforeFade) / samplePeak(all)), -40.0);
    }
}

TEST(SoundPack, LoudnessMatchesEachDescription) {
    const auto expected = packExpectations();
    for (const PackFile& f : shippedPack()) {
        SCOPED_TRACE(f.name + " (" + expected.at(f.name).subtitle + ")");
        const double loudness = f.family == Family::loop ? integratedLoudness(f.samples, kRate)
                                                         : m400Loudness(f.samples, kRate);
        const double tolerance = f.family == Family::loop ? 2.0 : 1.0;
        EXPECT_NEAR(loudness, expected.at(f.name).targetLufs, tolerance);
    }
}

} // namespace
} // namespace kivo::soundpack_test
