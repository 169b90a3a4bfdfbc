// Guards the promise that every scroll voice works at full speed: at 30 detents a second each
// detent must still be heard as its own click (a ringing voice would smear into a buzz), and the
// stream must not be much louder than the design's figure for it.
#include "PackExpectations.h"
#include "ShippedPack.h"
#include "core/audio/analysis/Loudness.h"
#include "core/audio/analysis/OnsetDetector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kivo::soundpack_test {
namespace {

using namespace kivo::analysis;

constexpr double kRateHz = 30.0;
constexpr int kDetents = 60;

// The file mixed in every 1/30 s for two seconds, as the player would overlap it.
std::vector<float> stream(const std::vector<float>& click) {
    const auto period = static_cast<std::size_t>(std::lround(kRate / kRateHz));
    std::vector<float> out(period * kDetents + click.size(), 0.0F);
    for (int d = 0; d < kDetents; ++d) {
        for (std::size_t i = 0; i < click.size(); ++i) {
            out[static_cast<std::size_t>(d) * period + i] += click[i];
        }
    }
    return out;
}

TEST(SoundPackStream, EveryScrollVoiceStaysDistinctAt30DetentsASecond) {
    const auto expected = packExpectations();
    for (Voice v : allCases<Voice>()) {
        const PackFile& f = packFile(sampleName(v));
        SCOPED_TRACE(f.name + " (" + std::string(choiceText(v).subtitle) + ")");
        const std::vector<float> mix = stream(f.samples);
        const std::vector<std::size_t> onsets = detectOnsets(mix, kRate);
        ASSERT_EQ(onsets.size(), static_cast<std::size_t>(kDetents));
        for (int d = 0; d < kDetents; ++d) {
            EXPECT_NEAR(static_cast<double>(onsets[static_cast<std::size_t>(d)]) / kRate,
                        d / kRateHz, 0.0005);
        }
        // Twelve clicks fall in each 400 ms block, so the stream reads 10 log10(12) = 10.8 LU
        // over one click (a -31 click stream at about -20 LUFS); more would mean the tails
        // pile up.
        const double rise = integratedLoudness(mix, kRate) - expected.at(f.name).targetLufs;
        EXPECT_NEAR(rise, 10.0 * std::log10(12.0), 0.5);
    }
}

} // namespace
} // namespace kivo::soundpack_test
