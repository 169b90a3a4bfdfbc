#pragma once

// A SamplePlayer on the offline output with a fake clock and manual queues. Time moves only in
// elapse(), which renders exactly the frames of the time that passed and runs timer tasks at
// their due frame, so volume changes land on known frames.

#include "core/audio/engine/OfflineAudioOutput.h"
#include "core/audio/player/SamplePlayer.h"
#include "support/kivo_test/Fakes.h"
#include "unit/core/audio/library/SoundFixtures.h"
#include "unit/core/audio/player/ManualTimerQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kivo::test {

inline constexpr std::size_t kWubFrames = 2400; // 50 ms of 0.5
inline constexpr float kWubLevel = 0.5F;
inline constexpr std::size_t kLoopFrames = 4800; // 100 ms ramp, every frame distinct

inline float loopSample(std::size_t i) {
    return 0.1F + 0.0001F * static_cast<float>(i);
}

struct PlayerFixture {
    using MakeFallback = std::function<std::optional<PcmBuffer>()>;

    explicit PlayerFixture(MakeFallback makeFallback = {}, int failStarts = 0) {
        writeSoundFile(dir.path() / "Sounds" / "Wub.wav", {},
                       std::vector<float>(kWubFrames, kWubLevel));
        std::vector<float> loop(kLoopFrames);
        for (std::size_t i = 0; i < kLoopFrames; ++i) {
            loop[i] = loopSample(i);
        }
        writeSoundFile(dir.path() / "Sounds" / "drag_loop.wav", {}, loop);
        output.failNextStarts(failStarts);
        player = std::make_unique<SamplePlayer>(SamplePlayerSetup{output, clock, log, mainQueue,
                                                                  idleQueue, fadeQueue, dir.path(),
                                                                  42, std::move(makeFallback)});
        startTime = clock.now();
    }

    void preloadTestSamples() {
        const std::vector<std::string_view> names{"Wub", "drag_loop"};
        player->preload(names);
    }

    // Lets `seconds` pass: renders the frames of that time into `rendered`, stopping at each
    // timer task's due time to run it (and the main queue) before rendering on.
    void elapse(double seconds) {
        const double target = clock.now() + seconds;
        for (;;) {
            const double next = std::min(idleQueue.nextDue(), fadeQueue.nextDue());
            // Sums of step times differ from products in the last bits; a task due within a
            // nanosecond of the target counts as due at it.
            const double until = next <= target + 1e-9 ? next : target;
            renderUntil(until);
            clock.set(until);
            idleQueue.runDue();
            fadeQueue.runDue();
            mainQueue.drain();
            if (until >= target - 1e-9) {
                return;
            }
        }
    }

    // Frames rendered so far, counted from construction.
    std::size_t framesRendered() const { return rendered.size(); }
    float frameAt(std::size_t i) const { return rendered.at(i); }
    float peakBetween(std::size_t from, std::size_t to) const { return peakOf(rendered, from, to); }

    TempDir dir;
    FakeClock clock;
    CapturingLog log;
    ManualMainQueue mainQueue{clock};
    ManualTimerQueue idleQueue{clock};
    ManualTimerQueue fadeQueue{clock};
    OfflineAudioOutput output;
    std::unique_ptr<SamplePlayer> player;
    double startTime = 0.0;
    std::vector<float> rendered;

private:
    void renderUntil(double t) {
        const auto frameTarget =
            static_cast<std::size_t>(std::llround((t - startTime) * kEngineSampleRate));
        if (frameTarget > rendered.size()) {
            const std::vector<float> more = output.pull(frameTarget - rendered.size());
            rendered.insert(rendered.end(), more.begin(), more.end());
        }
    }
};

} // namespace kivo::test
