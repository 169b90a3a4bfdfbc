// Guards the built-in profiles' key-release takes (tools/soundgen/KeyTargets.h, kRelease): a
// release missing beside its press, brighter or harder than the press it follows, far louder
// or far quieter than real releases are, or with a ring or a flutter no real release has, each
// fails here with the file and its figure.
#include "ShippedPack.h"
#include "core/audio/analysis/PressMeasures.h"
#include "tools/soundgen/KeyTargets.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo::soundpack_test {
namespace {

using analysis::PressMeasures;
using soundgen::kRelease;
using soundgen::Range;

void expectWithin(double value, const Range& range, const char* what) {
    EXPECT_TRUE(range.contains(value))
        << what << " " << value << " outside " << range.low << " .. " << range.high;
}

struct Pair {
    std::string press;
    const PackFile* release;
    PressMeasures pressMeasures;
    PressMeasures releaseMeasures;
};

std::vector<Pair> pairs() {
    std::vector<Pair> out;
    std::size_t r = 0;
    for (TypingProfile p : allCases<TypingProfile>()) {
        for (std::string_view press : allSampleNames(p)) {
            const PackFile& release = shippedReleases().at(r++);
            out.push_back({std::string(press), &release,
                           analysis::measurePress(packFile(press).samples, kRate),
                           analysis::measurePress(release.samples, kRate)});
        }
    }
    return out;
}

TEST(SoundPackReleases, EveryTypingTakeHasItsReleaseBesideIt) {
    const auto all = pairs();
    ASSERT_EQ(all.size(), 22U);
    for (const Pair& pair : all) {
        SCOPED_TRACE(pair.release->name);
        EXPECT_EQ(pair.release->name, pair.press + "_release");
        ASSERT_TRUE(pair.release->opened) << "missing or unreadable";
        EXPECT_FALSE(pair.releaseMeasures.silent);
        // As long as a press may be: the body rings on.
        EXPECT_GE(pair.release->seconds(), 0.060);
        EXPECT_LE(pair.release->seconds(), 0.200);
    }
}

TEST(SoundPackReleases, AReleaseIsDarkerAndSofterThanItsPressAtAboutItsLevel) {
    for (const Pair& pair : pairs()) {
        SCOPED_TRACE(pair.release->name);
        const PressMeasures& p = pair.pressMeasures;
        const PressMeasures& m = pair.releaseMeasures;
        expectWithin(m.peakDb - p.peakDb, kRelease.peakRePressDb, "peak re the press, dB");
        expectWithin(m.spectrum.centroidHz, kRelease.centroidHz, "30 ms centroid Hz");
        EXPECT_LT(m.spectrum.centroidHz, p.spectrum.centroidHz) << "not darker than its press";
        expectWithin(1000.0 * m.attackSeconds, kRelease.attackMs, "attack ms");
        EXPECT_GE(m.attackSeconds, p.attackSeconds) << "a harder edge than its press";
    }
}

TEST(SoundPackReleases, AReleaseFallsAndHoldsItsEventsAsRealOnesDo) {
    for (const Pair& pair : pairs()) {
        SCOPED_TRACE(pair.release->name);
        const PressMeasures& m = pair.releaseMeasures;
        ASSERT_TRUE(m.d20.has_value()) << "the file ends before it falls 26 dB";
        expectWithin(1000.0 * *m.d20, kRelease.d20Ms, "peak to -20 dB, ms");
        expectWithin(m.transientsWithin20ms, kRelease.transientsIn20Ms, "transients within 20 ms");
    }
}

} // namespace
} // namespace kivo::soundpack_test
