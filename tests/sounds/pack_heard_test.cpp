// Guards that the typing and mouse files do not give themselves away to a listener
// (tools/soundgen/KeyTargets.h, "What a listener hears"): a tail of a few steady tones where a
// real press rings as a noisy, dense body, a click too clean to be an impact, a colour that
// swings from bright click to dark ring or one that never moves, or a top that reaches far above
// the 12 kHz where real recordings hold little, each fails here with the family (or the file) and
// its figure.
#include "ShippedPack.h"
#include "core/audio/analysis/Fft.h"
#include "core/audio/analysis/ListenerMeasures.h"
#include "tools/soundgen/KeyTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace kivo::soundpack_test {
namespace {

using analysis::ListenerMeasures;
using soundgen::HeardRow;
using soundgen::Range;

struct Family {
    const HeardRow* row;
    std::string name; // e.g. "key_modern"
    std::vector<ListenerMeasures> takes;
};

const std::vector<Family>& families() {
    static const std::vector<Family> all = [] {
        std::vector<Family> out;
        for (const HeardRow& row : soundgen::kHeardRows) {
            Family f{
                &row, std::string(token(row.kind)) + "_" + std::string(sampleKey(row.profile)), {}};
            for (int v = 1; v <= variantCount(row.kind); ++v) {
                const PackFile& file = packFile(f.name + "_" + std::to_string(v));
                f.takes.push_back(analysis::measureListener(file.samples, kRate));
            }
            out.push_back(std::move(f));
        }
        return out;
    }();
    return all;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The family's median of one measure lies in the range its row sets.
void expectFamilyMedians(const char* what, const std::function<double(const ListenerMeasures&)>& of,
                         const std::function<Range(const soundgen::HeardTargets&)>& target) {
    ASSERT_EQ(families().size(), 8U);
    for (const Family& f : families()) {
        ASSERT_FALSE(f.takes.empty());
        std::vector<double> values;
        for (const ListenerMeasures& m : f.takes) {
            ASSERT_FALSE(m.silent) << f.name;
            values.push_back(of(m));
        }
        const double m = median(values);
        const Range r = target(f.row->targets);
        EXPECT_TRUE(r.contains(m)) << f.name << ": median " << what << " " << m << " outside "
                                   << r.low << " .. " << r.high;
    }
}

TEST(SoundPackHeard, TheTailIsNotAFewSteadyTones) {
    expectFamilyMedians(
        "tonal5", [](const ListenerMeasures& m) { return m.tonal5; },
        [](const soundgen::HeardTargets& t) { return t.tonal5; });
}

TEST(SoundPackHeard, TheTailChangesFromFrameToFrameAsNoiseDoes) {
    expectFamilyMedians(
        "flux 10-60 ms", [](const ListenerMeasures& m) { return m.flux; },
        [](const soundgen::HeardTargets& t) { return t.flux; });
}

TEST(SoundPackHeard, TheTailIsMoreNoiseThanPartials) {
    expectFamilyMedians(
        "noise-to-tone dB", [](const ListenerMeasures& m) { return m.noiseToToneDb; },
        [](const soundgen::HeardTargets& t) { return t.noiseToToneDb; });
}

TEST(SoundPackHeard, TheClickIsABroadbandImpact) {
    expectFamilyMedians(
        "click flatness dB", [](const ListenerMeasures& m) { return m.clickFlatnessDb; },
        [](const soundgen::HeardTargets& t) { return t.clickFlatnessDb; });
}

TEST(SoundPackHeard, TheColourMovesAsMuchAsARealPress) {
    expectFamilyMedians(
        "MFCC-2 SD", [](const ListenerMeasures& m) { return m.mfcc2Sd; },
        [](const soundgen::HeardTargets& t) { return t.mfcc2Sd; });
}

TEST(SoundPackHeard, MouseClicksAreSnappyAndNoisy) {
    int checked = 0;
    for (MouseTheme theme : allCases<MouseTheme>()) {
        for (std::string_view name : allSampleNames(theme)) {
            SCOPED_TRACE(std::string(name));
            const PackFile& file = packFile(name);
            const ListenerMeasures m =
                analysis::measureListener(file.samples, kRate, analysis::kClickTail);
            ASSERT_FALSE(m.silent);
            EXPECT_TRUE(soundgen::kClickTonal5.contains(m.tonal5))
                << "tonal5 over 2-20 ms " << m.tonal5;
            EXPECT_TRUE(soundgen::kClickFlatnessDb.contains(m.clickFlatnessDb))
                << "click flatness " << m.clickFlatnessDb << " dB";
            ++checked;
        }
    }
    EXPECT_EQ(checked, 32);
}

// Share (0..1) of the file's power above `hz`, from one zero-padded transform of the whole file.
double shareAbove(const std::vector<float>& x, double hz) {
    const std::size_t n = analysis::nextPowerOfTwo(std::max<std::size_t>(x.size(), 2));
    const std::vector<analysis::Complex> bins = analysis::realSpectrum(x, n);
    double total = 0.0;
    double above = 0.0;
    for (std::size_t k = 0; k < bins.size(); ++k) {
        const double p = std::norm(bins[k]);
        total += p;
        if (static_cast<double>(k) * kRate / static_cast<double>(n) > hz) {
            above += p;
        }
    }
    return total > 0.0 ? above / total : 0.0;
}

TEST(SoundPackHeard, LittleReachesAbove12kHzAsInRealRecordings) {
    int checked = 0;
    const auto check = [&](std::string_view name) {
        const PackFile& file = packFile(name);
        ASSERT_TRUE(file.opened) << name;
        EXPECT_LE(shareAbove(file.samples, 12000.0), soundgen::kMaxShareAbove12k) << name;
        ++checked;
    };
    for (TypingProfile p : allCases<TypingProfile>()) {
        for (std::string_view name : allSampleNames(p)) {
            check(name);
        }
    }
    for (MouseTheme theme : allCases<MouseTheme>()) {
        for (std::string_view name : allSampleNames(theme)) {
            check(name);
        }
    }
    EXPECT_EQ(checked, 22 + 32);
}

} // namespace
} // namespace kivo::soundpack_test
