// Guards the spatial sound switch on the player: off, a sound's placement must be ignored (both
// channels the mono mix, as before placement existed); on, the voice and the drag ambience
// must sound where they were asked to, and a switch must not move sounds already scheduled.
#include "PlayerFixture.h"
#include "core/audio/engine/PanLaw.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using test::PlayerFixture;

// The first frame's two channels after one play of "Wub" at `placement`.
std::pair<float, float> firstFrame(PlayerFixture& f, Placement placement) {
    f.player->play("Wub", SoundCategory::scroll, 1.0F, 1.0F, placement);
    const std::vector<float> out = f.output.pullStereo(128);
    return {out[0], out[1]};
}

TEST(SpatialPlay, OffIgnoresThePlacementAndOnPansByTheLaw) {
    PlayerFixture f;
    f.preloadTestSamples();
    ASSERT_FALSE(f.player->spatialSound()); // off unless the setting turns it on
    const auto [offLeft, offRight] = firstFrame(f, Placement::at(-1.0F));
    EXPECT_GT(offLeft, 0.0F);
    EXPECT_EQ(offLeft, offRight);

    f.player->setSpatialSound(true);
    f.output.pullStereo(test::kWubFrames); // let the first sound end
    const auto [onLeft, onRight] = firstFrame(f, Placement::at(0.5F));
    const PanGains g = constantPowerPan(0.5F);
    EXPECT_NEAR(onLeft / onRight, g.left / g.right, 1e-4F);
    // The same voice level spread by the law: the power of the off frame.
    EXPECT_NEAR(onLeft * onLeft + onRight * onRight, offLeft * offLeft, offLeft * offLeft * 0.25F);
}

TEST(SpatialPlay, SwitchingOffDoesNotMoveASoundAlreadyScheduled) {
    PlayerFixture f;
    f.preloadTestSamples();
    f.player->setSpatialSound(true);
    f.player->play("Wub", SoundCategory::scroll, 1.0F, 1.0F, Placement::at(1.0F));
    f.player->setSpatialSound(false);
    const std::vector<float> out = f.output.pullStereo(128);
    EXPECT_NEAR(out[0], 0.0F, 1e-6F);
    EXPECT_GT(out[1], 0.0F);
}

TEST(SpatialPlay, TheDragAmbienceSitsWhereItStarted) {
    PlayerFixture f;
    f.preloadTestSamples();
    f.player->setSpatialSound(true);
    f.player->startDragLoop("drag_loop", 1.0F, Placement::at(-1.0F));
    f.elapse(0.2); // past the fade-in
    const std::vector<float> out = f.output.pullStereo(128);
    EXPECT_GT(out[0], 0.05F);
    EXPECT_NEAR(out[1], 0.0F, 1e-6F);
}

} // namespace
} // namespace kivo
