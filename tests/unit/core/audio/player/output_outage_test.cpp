// Guards the input threads against the sound server: a play never opens an output and never
// waits for an open someone else is doing, an outage writes a few lines however many sounds are
// asked for, and an output that can only resume by a new start gets it on the main queue.
#include "core/audio/player/OutageLog.h"
#include "unit/core/audio/player/PlayerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kivo {
namespace {

using test::kWubLevel;
using test::PlayerFixture;

std::size_t countStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

const std::string kFailed = "[Purlo] Audio engine failed to start: ";
const std::string kStill = "[Purlo] Audio output still unavailable after ";
const std::string kBack = "[Purlo] Sound is back after ";

TEST(OutputOutage, TenSecondsOfPlaysAt128PerSecondWriteThreeLinesNotOnePerPlay) {
    PlayerFixture f({}, /*failStarts=*/1);
    f.preloadTestSamples();
    const std::size_t linesBefore = f.log.lines().size(); // the failure and the library's index
    for (int i = 1; i <= 1280; ++i) {
        f.clock.set(f.startTime + i / 128.0); // binary fractions: exactly 10 s at the last
        f.player->play("Wub", SoundCategory::scroll, 1.0F, 1.0F);
        f.mainQueue.drain();
    }
    EXPECT_EQ(countStartingWith(f.log.lines(), kFailed), 1U);
    EXPECT_TRUE(f.log.contains(kStill + "10s — 1280 sounds dropped so far."));
    EXPECT_EQ(countStartingWith(f.log.lines(), kStill), 1U);
    EXPECT_EQ(f.output.startCalls(), 1);
    // The outage's reason is the output's own failure text, the one the log line carries.
    const std::optional<std::string> reason = f.player->outageReason();
    ASSERT_TRUE(reason.has_value());
    EXPECT_FALSE(reason->empty());
    EXPECT_TRUE(f.log.contains(kFailed + *reason));

    f.output.restoreDevice();
    f.mainQueue.drain();
    EXPECT_TRUE(f.log.contains(kBack + "10s without output (1280 sounds dropped)."));
    EXPECT_FALSE(f.player->outageReason().has_value());
    // The reminder, the return, and the running and route lines of the restart.
    EXPECT_EQ(f.log.lines().size(), linesBefore + 4);
    f.player->play("Wub", SoundCategory::scroll, 1.0F, 1.0F);
    f.mainQueue.drain();
    EXPECT_EQ(countStartingWith(f.log.lines(), kBack), 1U);
}

TEST(OutputOutage, TheObserverHearsEachBeginAndEndOnTheMainQueue) {
    PlayerFixture f;
    // What the player says at each call: the observer reads it back, as the tray does.
    std::vector<std::optional<std::string>> seen;
    f.player->setOutageObserver([&] { seen.push_back(f.player->outageReason()); });
    f.elapse(15.0);
    ASSERT_EQ(f.player->engineState(), EngineState::paused);
    f.output.loseDevice();
    EXPECT_TRUE(seen.empty());
    f.mainQueue.drain(); // the restart fails: the outage begins
    ASSERT_EQ(seen.size(), 1U);
    ASSERT_TRUE(seen[0].has_value());
    EXPECT_TRUE(f.log.contains(kFailed + *seen[0]));

    f.output.restoreDevice();
    EXPECT_EQ(seen.size(), 1U); // the return reaches the observer only through the main queue
    f.mainQueue.drain();
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_FALSE(seen[1].has_value());
    EXPECT_EQ(f.player->engineState(), EngineState::running);

    // An empty observer stops the calls.
    f.output.loseDevice();
    f.player->setOutageObserver({});
    f.mainQueue.drain();
    EXPECT_EQ(seen.size(), 2U);
}

TEST(OutputOutage, PlayOnAPausedOutputWithoutDeviceLeavesReopenToMainQueue) {
    PlayerFixture f;
    f.preloadTestSamples();
    f.elapse(15.0);
    ASSERT_EQ(f.player->engineState(), EngineState::paused);
    f.output.loseDevice(); // posts the restart; not run yet
    const int starts = f.output.startCalls();

    f.player->play("Wub", SoundCategory::scroll, 1.0F, 1.0F);

    EXPECT_EQ(f.output.startCalls(), starts);
    f.mainQueue.drain(); // the restart tries, fails, and the output retries by itself
    EXPECT_EQ(f.player->engineState(), EngineState::failed);
    EXPECT_EQ(countStartingWith(f.log.lines(), kFailed), 1U);
    // Nothing of the play survives to burst out when the device returns.
    f.output.restoreDevice();
    f.mainQueue.drain();
    ASSERT_EQ(f.player->engineState(), EngineState::running);
    const std::size_t before = f.framesRendered();
    f.elapse(0.1);
    EXPECT_EQ(f.peakBetween(before, f.framesRendered()), 0.0F);
}

TEST(OutputOutage, AnOutputThatCannotResumeIsStartedOnTheMainQueueAndPlays) {
    PlayerFixture f;
    f.preloadTestSamples();
    f.output.setResumable(false);
    f.elapse(15.0);
    ASSERT_EQ(f.player->engineState(), EngineState::paused);
    const int starts = f.output.startCalls();

    f.player->play("Wub", SoundCategory::scroll, 0.5F, 1.0F);
    f.player->play("Wub", SoundCategory::scroll, 0.5F, 1.0F);

    EXPECT_EQ(f.output.startCalls(), starts);
    EXPECT_EQ(f.mainQueue.drain(), 1); // one start for both requests
    EXPECT_EQ(f.output.startCalls(), starts + 1);
    EXPECT_EQ(f.player->engineState(), EngineState::running);
    const std::size_t before = f.framesRendered();
    f.elapse(0.01);
    const float both = f.player->voiceVolume(SoundCategory::scroll, 0) +
                       f.player->voiceVolume(SoundCategory::scroll, 1);
    EXPECT_NEAR(f.frameAt(before), kWubLevel * 0.5F * both, 1e-6);
}

TEST(OutputOutage, ARestartWaitingForTheOpenDoesNotHoldUpAPlayOnAnotherThread) {
    PlayerFixture f;
    f.preloadTestSamples();
    bool playReturned = false;
    f.output.setStartHook([&] {
        // Stands for an open that takes its time: a play from an input thread must finish
        // while it is in progress (it finds the engine stopped and drops the sound).
        std::thread input([&] {
            f.player->play("Wub", SoundCategory::scroll, 1.0F, 1.0F);
            playReturned = true;
        });
        input.join();
    });

    f.player->restartAfterRouteChange();

    EXPECT_TRUE(playReturned);
    EXPECT_EQ(f.player->engineState(), EngineState::running);
    EXPECT_EQ(f.player->voiceQueuedBuffers(SoundCategory::scroll, 0), 0U);
}

struct OutageStep {
    enum class Kind { fail, drop, recover } kind;
    double at;
    const char* expected; // the line written, or null for none
};

TEST(OutageLog, WritesTheStartAtMostOneLinePerTenSecondsAndTheEnd) {
    using K = OutageStep::Kind;
    const std::vector<OutageStep> steps{
        {K::drop, 0.0, nullptr}, // no outage yet: a restart in progress
        {K::recover, 0.5, nullptr},
        {K::fail, 1.0, "[Purlo] Audio engine failed to start: gone"},
        {K::fail, 2.0, nullptr},
        {K::drop, 10.9, nullptr},
        {K::drop, 11.0,
         "[Purlo] Audio output still unavailable after 10s — 2 sounds dropped so far."},
        {K::drop, 20.0, nullptr},
        {K::fail, 21.0, "[Purlo] Audio engine failed to start: gone"},
        {K::drop, 30.9, nullptr},
        {K::recover, 31.5, "[Purlo] Sound is back after 30s without output (4 sounds dropped)."},
        {K::recover, 32.0, nullptr},
        {K::fail, 33.0, "[Purlo] Audio engine failed to start: gone"}, // a new outage
    };
    OutageLog log;
    test::CapturingLog sink; // each message as the line a user reads
    for (const OutageStep& step : steps) {
        std::optional<std::string> line;
        switch (step.kind) {
        case K::fail:
            line = log.startFailed(step.at, "gone");
            break;
        case K::drop:
            line = log.dropped(step.at);
            break;
        case K::recover:
            line = log.recovered(step.at);
            break;
        }
        if (step.expected == nullptr) {
            EXPECT_FALSE(line.has_value()) << "at " << step.at << ": " << line.value_or("");
        } else {
            ASSERT_TRUE(line.has_value()) << "at " << step.at;
            sink.write(*line);
            EXPECT_EQ(sink.lines().back(), step.expected) << "at " << step.at;
        }
    }
    EXPECT_TRUE(log.inOutage());
    EXPECT_EQ(log.droppedCount(), 0U);
}

} // namespace
} // namespace kivo
