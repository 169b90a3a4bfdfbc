// What a play costs the input thread while the sound server is gone, on the real libpulse
// output: the server address points nowhere, so the player's first start fails, the output
// retries every 0.5 s on its mainloop thread, and every play finds the engine failed. A play
// must neither open the output nor wait for it: start_calls counts the output's starts made
// during the run (the retries are the output's own and not counted).
//
//   build/release/bench/kivo_bench_sample_player_pulse
#include "CallLatency.h"
#include "core/audio/player/SamplePlayer.h"
#include "platform/linux/audio/PulseAudioOutput.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/TempDir.h"
#include "unit/core/audio/player/ManualTimerQueue.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>

namespace {

using namespace kivo;
using bench::CallLatency;
using bench::SteadyClock;

class CountingLog final : public LogSink {
public:
    void writeLine(std::string_view /*line*/) override { lines.fetch_add(1); }
    std::atomic<int> lines{0};
};

// Counts the start calls that reach the real output.
class CountingOutput final : public AudioOutput {
public:
    CountingOutput() = default;
    void attach(AudioRenderSource& source, EventHandler handler) override {
        inner_.attach(source, std::move(handler));
    }
    Result<void> start() override {
        starts.fetch_add(1);
        return inner_.start();
    }
    bool resume() override { return inner_.resume(); }
    void pause() override { inner_.pause(); }
    void close() override { inner_.close(); }
    bool isRunning() const override { return inner_.isRunning(); }
    AudioStreamFormat format() const override { return inner_.format(); }
    std::atomic<int> starts{0};

private:
    PulseAudioOutput inner_;
};

void BM_PlayWhileTheServerIsGone(benchmark::State& state) {
    setenv("PULSE_SERVER", "unix:/nonexistent/kivo-bench-no-server", 1);
    test::TempDir dir;
    SteadyClock clock;
    CountingLog log;
    test::ManualMainQueue mainQueue{clock};
    test::ManualTimerQueue idleQueue{clock};
    test::ManualTimerQueue fadeQueue{clock};
    CountingOutput output;
    SamplePlayer player(
        SamplePlayerSetup{output, clock, log, mainQueue, idleQueue, fadeQueue, dir.path(), 1, {}});
    const int startsBefore = output.starts.load();
    CallLatency latency;
    for (auto _ : state) {
        latency.time([&] { player.play("__tick_soft", SoundCategory::scroll, 0.8F, 1.0F); });
    }
    latency.report(state);
    state.counters["start_calls"] = output.starts.load() - startsBefore;
    state.counters["engine_failed"] = player.engineState() == EngineState::failed ? 1 : 0;
    state.counters["log_lines"] = log.lines.load();
}
BENCHMARK(BM_PlayWhileTheServerIsGone)->UseRealTime();

} // namespace
