// Guards the engine's lifecycle: the idle pause exactly past 12 s and never under a sounding
// ambience, the first sound after a pause, failed starts retried, and restarts after a device
// change or loss that bring sound back by themselves.
#include "unit/core/audio/player/PlayerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo {
namespace {

using test::kWubFrames;
using test::kWubLevel;
using test::PlayerFixture;

const std::string kRunning = "[Purlo] Audio engine running=true.";

std::size_t countOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// The route lines a restart writes, at whatever rate.
std::size_t restartLines(const std::vector<std::string>& lines) {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const auto& l) {
        return l.starts_with("[Purlo] Audio output changed");
    }));
}

TEST(EngineLifecycle, ConstructionStartsTheEngineAndArmsTheIdleTimer) {
    PlayerFixture f;
    EXPECT_EQ(f.player->engineState(), EngineState::running);
    EXPECT_TRUE(f.player->hasIdleTimer());
    EXPECT_EQ(f.log.lines(), std::vector<std::string>{kRunning});
    EXPECT_EQ(f.idleQueue.nextDue(), f.startTime + 3.0);
}

TEST(EngineLifecycle, ExactlyTwelveSecondsIdleDoesNotPause) {
    PlayerFixture f;
    f.elapse(3.0);
    f.player->play("__tick_soft", SoundCategory::hapticTick, 1.0F, 1.0F); // at +3 s

    f.elapse(12.0); // the check at +15 s finds exactly 12.0 s

    EXPECT_EQ(f.player->engineState(), EngineState::running);
    EXPECT_EQ(f.output.pauseCalls(), 0);
    f.elapse(3.0); // +18 s: 15 s idle
    EXPECT_EQ(f.player->engineState(), EngineState::paused);
    EXPECT_TRUE(f.log.contains("[Purlo] Audio engine idle 15s — paused to save power."));
}

TEST(EngineLifecycle, TwelveAndAHalfSecondsIdlePausesAndReleasesTheOutput) {
    PlayerFixture f;
    f.elapse(2.5);
    f.player->play("__tick_soft", SoundCategory::hapticTick, 1.0F, 1.0F); // at +2.5 s

    f.elapse(12.5); // checks at +3 ... +15; the last finds 12.5 s

    EXPECT_EQ(f.player->engineState(), EngineState::paused);
    EXPECT_EQ(f.output.pauseCalls(), 1);
    EXPECT_FALSE(f.player->hasIdleTimer());
    EXPECT_EQ(f.log.lines(),
              (std::vector<std::string>{kRunning,
                                        "[Purlo] Audio engine idle 12s — paused to save power."}));
    // No timer while paused: a minute later nothing more has happened.
    EXPECT_EQ(f.idleQueue.pendingCount(), 0U);
    f.elapse(60.0);
    EXPECT_EQ(f.log.lines().size(), 2U);
}

TEST(EngineLifecycle, FirstPlayAfterAPauseRestartsAndSoundsAtOnce) {
    PlayerFixture f;
    f.preloadTestSamples();
    f.elapse(15.0);
    ASSERT_EQ(f.player->engineState(), EngineState::paused);
    const std::size_t before = f.framesRendered();
    EXPECT_EQ(f.peakBetween(before - 4800, before), 0.0F);

    f.player->play("Wub", SoundCategory::scroll, 1.0F, 1.0F);
    f.elapse(0.1);

    EXPECT_EQ(f.player->engineState(), EngineState::running);
    EXPECT_TRUE(f.player->hasIdleTimer());
    EXPECT_EQ(countOf(f.log.lines(), kRunning), 2U);
    const float voice = f.player->voiceVolume(SoundCategory::scroll, 0);
    EXPECT_NEAR(f.frameAt(before), kWubLevel * voice, 1e-6); // the very first frame
    EXPECT_EQ(f.peakBetween(before + kWubFrames, f.framesRendered()), 0.0F);
    // The new timer counts from the restart: paused again once 12 s have passed after it.
    f.elapse(12.0);
    EXPECT_EQ(f.player->engineState(), EngineState::running);
    f.elapse(3.0);
    EXPECT_EQ(f.player->engineState(), EngineState::paused);
}

TEST(EngineLifecycle, SoundingAmbienceIsNeverPausedAndTheFirstCheckAfterItPauses) {
    PlayerFixture f;
    f.preloadTestSamples();
    f.player->startDragLoop("drag_loop", 1.0F);

    f.elapse(60.0);
    EXPECT_EQ(f.player->engineState(), EngineState::running);

    f.player->stopDragLoop();
    f.player->play("drag_drop", SoundCategory::drag, 1.0F, 1.0F); // at +60 s
    f.elapse(12.0);                                               // check at +72: exactly 12
    EXPECT_EQ(f.player->engineState(), EngineState::running);
    EXPECT_FALSE(f.player->dragLoopPlaying());
    f.elapse(3.0);
    EXPECT_EQ(f.player->engineState(), EngineState::paused);
    EXPECT_TRUE(f.log.contains("[Purlo] Audio engine idle 15s — paused to save power."));
}

TEST(EngineLifecycle, FailedStartIsLoggedAndPlaysAwaitTheOutputsRetryUnqueued) {
    PlayerFixture f({}, /*failStarts=*/1);
    f.preloadTestSamples();
    const std::string failed =
        "[Purlo] Audio engine failed to start: offline output: device unavailable";
    EXPECT_EQ(f.player->engineState(), EngineState::failed);
    EXPECT_TRUE(f.log.contains(failed));
    EXPECT_FALSE(f.player->hasIdleTimer());

    f.player->play("Wub", SoundCategory::scroll, 1.0F, 1.0F);
    f.mainQueue.drain();

    // The output retries by itself; a play neither opens it again nor queues a stale click.
    EXPECT_EQ(f.output.startCalls(), 1);
    EXPECT_EQ(f.player->cursor(SoundCategory::scroll), 0U);
    EXPECT_EQ(f.player->voiceQueuedBuffers(SoundCategory::scroll, 0), 0U);
    EXPECT_EQ(f.player->droppedDuringOutage(), 1U);

    // The device returns by the output's own retry; the restart runs on the main queue.
    f.output.restoreDevice();
    EXPECT_EQ(f.mainQueue.drain(), 1);
    EXPECT_EQ(f.player->engineState(), EngineState::running);
    EXPECT_TRUE(f.player->hasIdleTimer());
    EXPECT_TRUE(
        f.log.contains("[Purlo] Sound is back after 0s without output (1 sounds dropped)."));
    EXPECT_TRUE(f.log.contains("[Purlo] Audio output changed — restarted at 48000Hz."));
    const std::size_t before = f.framesRendered();
    f.player->play("Wub", SoundCategory::scroll, 1.0F, 1.0F);
    f.elapse(0.01);
    EXPECT_NEAR(f.frameAt(before), kWubLevel * f.player->voiceVolume(SoundCategory::scroll, 0),
                1e-6);
}

TEST(EngineLifecycle, LostDeviceRestartsThroughTheMainQueueAndSoundResumes) {
    PlayerFixture f;
    f.preloadTestSamples();
    f.output.loseDevice();
    EXPECT_EQ(f.player->engineState(), EngineState::failed);

    f.mainQueue.drain(); // restart while the device is still gone: logged, retried
    EXPECT_EQ(f.player->engineState(), EngineState::failed);
    // A failure, said as one: the outage's line, and no restart claimed at any rate.
    EXPECT_TRUE(
        f.log.contains("[Purlo] Audio engine failed to start: offline output: device unavailable"));
    EXPECT_EQ(restartLines(f.log.lines()), 0U);
    f.player->play("Wub", SoundCategory::scroll, 1.0F, 1.0F);
    EXPECT_EQ(f.player->voiceQueuedBuffers(SoundCategory::scroll, 0), 0U);

    f.output.restoreDevice();
    f.mainQueue.drain();
    EXPECT_EQ(f.player->engineState(), EngineState::running);
    const std::size_t before = f.framesRendered();
    f.player->play("Wub", SoundCategory::scroll, 1.0F, 1.0F);
    f.elapse(0.1);
    const float voice = f.player->voiceVolume(SoundCategory::scroll, 0);
    EXPECT_NEAR(f.frameAt(before), kWubLevel * voice, 1e-6);
    EXPECT_EQ(f.peakBetween(before + kWubFrames, f.framesRendered()), 0.0F); // no stale click
    EXPECT_TRUE(
        f.log.contains("[Purlo] Sound is back after 0s without output (1 sounds dropped)."));
    EXPECT_EQ(restartLines(f.log.lines()), 1U);
    EXPECT_TRUE(f.log.contains("[Purlo] Audio output changed — restarted at 48000Hz."));
}

TEST(EngineLifecycle, RouteChangeLogsTheDeviceRateAndSilencesTheAmbienceForGood) {
    PlayerFixture f;
    f.preloadTestSamples();
    f.player->startDragLoop("drag_loop", 1.0F);
    f.elapse(0.05); // mid fade-in
    f.output.setDeviceFormat(44100, 2);

    f.player->restartAfterRouteChange();
    f.elapse(0.2); // the rest of the fade-in only sets the volume of a stopped voice

    EXPECT_TRUE(f.log.contains("[Purlo] Audio output changed — restarted at 44100Hz."));
    EXPECT_FALSE(f.player->dragLoopPlaying());
    const std::size_t before = f.framesRendered();
    EXPECT_EQ(f.peakBetween(before - 4800, before), 0.0F);
    f.player->play("Wub", SoundCategory::scroll, 1.0F, 1.0F);
    f.elapse(0.01);
    EXPECT_NEAR(f.frameAt(before), kWubLevel * f.player->voiceVolume(SoundCategory::scroll, 0),
                1e-6);
}

TEST(EngineLifecycle, RestartWithoutAnOutputDeviceStillStarts) {
    PlayerFixture f;
    f.output.setDeviceFormat(0, 0);
    f.player->restartAfterRouteChange();
    EXPECT_EQ(f.player->engineState(), EngineState::running);
    EXPECT_EQ(f.log.lines().back(), "[Purlo] Audio output changed — restarted at 0Hz.");
}

TEST(EngineLifecycle, TasksPendingWhenThePlayerIsDestroyedDoNothing) {
    PlayerFixture f;
    f.preloadTestSamples();
    f.player->startDragLoop("drag_loop", 1.0F);
    f.player->stopDragLoop();
    f.output.loseDevice(); // posts a restart to the main queue
    const std::size_t lines = f.log.lines().size();
    ASSERT_GT(f.fadeQueue.pendingCount(), 0U);
    ASSERT_GT(f.idleQueue.pendingCount(), 0U);

    f.player.reset();
    f.clock.advance(30.0);

    EXPECT_EQ(f.fadeQueue.runDue(), 16);
    EXPECT_EQ(f.idleQueue.runDue(), 1);
    EXPECT_EQ(f.mainQueue.drain(), 1);
    EXPECT_EQ(f.log.lines().size(), lines);
}

} // namespace
} // namespace kivo
