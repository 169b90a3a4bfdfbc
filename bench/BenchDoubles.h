#pragma once

// Doubles for the feedback benchmarks: a clock the benchmark sets, a main queue that runs tasks
// inline, and an output side that only counts, so the figures are the core's own cost.

#include "core/feedback/HapticEngine.h"
#include "core/ports/Clock.h"
#include "core/ports/HapticPerformer.h"
#include "core/ports/MainQueue.h"
#include "core/ports/SoundPlayer.h"
#include "core/settings/SettingsSnapshot.h"

#include <benchmark/benchmark.h>

#include <string_view>

namespace kivo::bench {

class BenchClock final : public Clock {
public:
    double now() const override { return t; }
    double t = 1000.0;
};

// The benchmark thread is the main thread: pulses are performed inline, nothing is queued.
class InlineMainQueue final : public MainQueue {
public:
    void post(Task task) override { task(); }
    void postAfter(double, Task task) override { task(); }
    bool isMainThread() const override { return true; }
};

class CountingPerformer final : public HapticPerformer {
public:
    void perform(HapticPattern) override { ++pulses; }
    long pulses = 0;
};

class CountingPlayer final : public SoundPlayer {
public:
    void play(std::string_view name, SoundCategory, float volume, float gain, Placement = {},
              Voicing = {}) override {
        benchmark::DoNotOptimize(name.data());
        benchmark::DoNotOptimize(volume + gain);
        ++plays;
    }
    void startDragLoop(std::string_view, float, Placement = {}) override {}
    void stopDragLoop() override {}
    long plays = 0;
};

// The output side every feedback benchmark shares: counting player and performer, the real
// haptic engine on the benchmark's clock, a private settings snapshot with the defaults.
struct FeedbackDoubles {
    BenchClock clock;
    InlineMainQueue mainQueue;
    CountingPerformer performer;
    CountingPlayer player;
    HapticEngine haptics{clock, mainQueue, performer};
    SettingsSnapshot settings;
};

} // namespace kivo::bench
