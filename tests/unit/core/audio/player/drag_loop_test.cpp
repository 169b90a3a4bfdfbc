// Guards the drag ambience: the eight-step fades, the generation that voids an outdated ramp
// (so a quick stop-then-start never ends in silence), and the loop restarting from its start.
#include "unit/core/audio/player/PlayerFixture.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using test::loopSample;
using test::PlayerFixture;

constexpr std::size_t kFadeInStepFrames = 720;  // 0.015 s
constexpr std::size_t kFadeOutStepFrames = 960; // 0.02 s

struct DragLoop : testing::Test {
    DragLoop() { f.preloadTestSamples(); }
    PlayerFixture f;
};

TEST_F(DragLoop, FadesInOverEightStepsToFullVolumeIn012Seconds) {
    const std::size_t start = f.framesRendered();
    f.player->startDragLoop("drag_loop", 0.5F);
    EXPECT_EQ(f.player->dragLoopVolume(), 0.0F);
    EXPECT_FLOAT_EQ(f.player->submixerVolume(SoundCategory::drag), 0.5F);

    for (int k = 1; k <= 8; ++k) {
        f.elapse(0.015);
        EXPECT_FLOAT_EQ(f.player->dragLoopVolume(), static_cast<float>(k) / 8.0F) << k;
    }
    f.elapse(0.01);

    // Silent until the first step, then the loop at k/8 of the drag volume, from its frame 0.
    EXPECT_EQ(f.peakBetween(start, start + kFadeInStepFrames), 0.0F);
    for (std::size_t k = 1; k <= 8; ++k) {
        const std::size_t frame = start + k * kFadeInStepFrames;
        EXPECT_NEAR(f.frameAt(frame),
                    loopSample((frame - start) % test::kLoopFrames) * 0.5F * (k / 8.0F), 1e-6)
            << k;
    }
    EXPECT_TRUE(f.player->dragLoopPlaying());
}

TEST_F(DragLoop, LoopsSeamlesslyPastTheEndOfItsBuffer) {
    const std::size_t start = f.framesRendered();
    f.player->startDragLoop("drag_loop", 1.0F);
    f.elapse(0.25); // 12000 frames: two and a half passes of the loop
    const std::size_t frame = start + 2 * test::kLoopFrames + 17;
    EXPECT_NEAR(f.frameAt(frame), loopSample(17), 1e-6);
}

TEST_F(DragLoop, StopFadesOutFromTheCurrentVolumeAndStopsAfter016Seconds) {
    f.player->startDragLoop("drag_loop", 1.0F);
    f.elapse(0.06); // four fade-in steps: volume 0.5
    ASSERT_FLOAT_EQ(f.player->dragLoopVolume(), 0.5F);
    const std::uint64_t generation = f.player->dragLoopGeneration();

    f.player->stopDragLoop();
    EXPECT_EQ(f.player->dragLoopGeneration(), generation + 1);
    f.elapse(0.02);
    // The fade-out owns the node now: the fade-in's remaining steps write nothing.
    EXPECT_FLOAT_EQ(f.player->dragLoopVolume(), 0.5F * 7.0F / 8.0F);
    f.elapse(0.12);
    EXPECT_TRUE(f.player->dragLoopPlaying());
    f.elapse(0.02);
    EXPECT_EQ(f.player->dragLoopVolume(), 0.0F);
    EXPECT_FALSE(f.player->dragLoopPlaying());
    const std::size_t end = f.framesRendered();
    f.elapse(0.05);
    EXPECT_EQ(f.peakBetween(end, f.framesRendered()), 0.0F);
}

TEST_F(DragLoop, StartWithinTheFadeOutVoidsItAndComesBackToFullVolume) {
    f.player->startDragLoop("drag_loop", 1.0F);
    f.elapse(0.2);
    f.player->stopDragLoop();
    f.elapse(0.06); // three of eight fade-out steps

    const std::size_t restart = f.framesRendered();
    f.player->startDragLoop("drag_loop", 1.0F);
    EXPECT_EQ(f.player->dragLoopVolume(), 0.0F);
    // In half steps: the old fade-out's steps, due in between, must not write.
    for (int half = 1; half <= 16; ++half) {
        f.elapse(0.0075);
        EXPECT_FLOAT_EQ(f.player->dragLoopVolume(), static_cast<float>(half / 2) / 8.0F) << half;
    }
    f.elapse(0.2); // well past the old fade-out's end and its stop

    EXPECT_TRUE(f.player->dragLoopPlaying());
    EXPECT_FLOAT_EQ(f.player->dragLoopVolume(), 1.0F);
    // The loop restarted from its first frame at the second start.
    EXPECT_NEAR(f.frameAt(restart + kFadeInStepFrames), loopSample(kFadeInStepFrames) / 8.0F, 1e-6);
    const std::size_t now = f.framesRendered();
    EXPECT_GT(f.peakBetween(now - 960, now), 0.1F);
}

TEST_F(DragLoop, SecondStopStartsANewFadeOutFromWhereTheFirstHadGot) {
    f.player->startDragLoop("drag_loop", 1.0F);
    f.elapse(0.2);
    f.player->stopDragLoop();
    f.elapse(0.08); // four steps: volume 0.5
    ASSERT_FLOAT_EQ(f.player->dragLoopVolume(), 0.5F);

    f.player->stopDragLoop();
    f.elapse(0.02);
    EXPECT_FLOAT_EQ(f.player->dragLoopVolume(), 0.5F * 7.0F / 8.0F);
    f.elapse(0.08); // the first fade-out's last step and stop come and go here
    EXPECT_TRUE(f.player->dragLoopPlaying());
    EXPECT_FLOAT_EQ(f.player->dragLoopVolume(), 0.5F * 3.0F / 8.0F);
    f.elapse(0.06);
    EXPECT_FALSE(f.player->dragLoopPlaying());
}

TEST_F(DragLoop, StopWhenSilentDoesNothing) {
    const std::uint64_t generation = f.player->dragLoopGeneration();
    f.player->stopDragLoop();
    EXPECT_EQ(f.player->dragLoopGeneration(), generation);
    EXPECT_EQ(f.fadeQueue.pendingCount(), 0U);
}

TEST_F(DragLoop, MissingLoopSampleChangesNothingButCountsAsActivity) {
    f.elapse(10.0);
    f.player->startDragLoop("no_such_loop", 1.0F); // at +10 s
    EXPECT_EQ(f.player->dragLoopGeneration(), 0U);
    EXPECT_FALSE(f.player->dragLoopPlaying());
    EXPECT_EQ(f.fadeQueue.pendingCount(), 0U);
    f.elapse(5.0); // +15: 5 s since the request, so no pause
    EXPECT_EQ(f.player->engineState(), EngineState::running);
    f.elapse(9.0); // +24: 14 s
    EXPECT_EQ(f.player->engineState(), EngineState::paused);
}

TEST_F(DragLoop, StartAfterAnIdlePauseRestartsTheEngine) {
    f.elapse(15.0);
    ASSERT_EQ(f.player->engineState(), EngineState::paused);
    const std::size_t start = f.framesRendered();
    f.player->startDragLoop("drag_loop", 1.0F);
    f.elapse(0.2);
    EXPECT_EQ(f.player->engineState(), EngineState::running);
    EXPECT_NEAR(f.frameAt(start + 8 * kFadeInStepFrames),
                loopSample(8 * kFadeInStepFrames % test::kLoopFrames), 1e-6);
}

} // namespace
} // namespace kivo
