// Guards the drag ambience, which loops for as long as a drag lasts: a seam is heard as a tick
// every 2 s, a stray peak as a tick somewhere inside.
#include "ShippedPack.h"
#include "core/audio/analysis/Centroid.h"
#include "core/audio/analysis/Level.h"
#include "core/audio/analysis/LoopSeam.h"

#include <gtest/gtest.h>

namespace kivo::soundpack_test {
namespace {

using namespace kivo::analysis;

const std::vector<float>& loop() {
    return packFile(kDragLoopSample).samples;
}

TEST(SoundPackLoop, JoinsItsEndToItsStartWithoutAKink) {
    const SeamMeasure seam = measureLoopSeam(loop());
    EXPECT_GT(seam.interiorP999, 0.0);
    EXPECT_LE(seam.seamCurvature, seam.interiorP999);
}

TEST(SoundPackLoop, SoundsTheSameAtBothEnds) {
    const std::span<const float> x(loop());
    const auto block = static_cast<std::size_t>(0.050 * kRate);
    const double head = spectralCentroid(x.first(block), kRate);
    const double tail = spectralCentroid(x.last(block), kRate);
    EXPECT_NEAR(tail / head, 1.0, 0.15);
}

TEST(SoundPackLoop, HasNoTicks) {
    EXPECT_LE(crestFactorDb(loop()), 15.0);
    EXPECT_LE(blockRmsSpreadDb(loop(), static_cast<std::size_t>(0.005 * kRate)), 9.0);
}

} // namespace
} // namespace kivo::soundpack_test
