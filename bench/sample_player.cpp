// The caller's side of the sample player: what one `play` costs the input thread that asks for
// a sound (median and 99th percentile over individual calls), and the memory the launch
// preload of the shipped samples leaves resident.
//
//   build/release/bench/kivo_bench_sample_player --benchmark_filter=Play
//   build/release/bench/kivo_bench_sample_player --benchmark_filter=DeviceIsGone
//   build/release/bench/kivo_bench_sample_player --benchmark_filter=LaunchPreload
// (run the preload alone: RSS is the whole process's.)
#include "CallLatency.h"
#include "core/audio/engine/OfflineAudioOutput.h"
#include "core/audio/library/SoundNames.h"
#include "core/audio/player/SamplePlayer.h"
#include "support/kivo_test/TempDir.h"
#include "unit/core/audio/player/ManualTimerQueue.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kivo;
using bench::CallLatency;
using bench::SteadyClock;

class CountingLog final : public LogSink {
public:
    void writeLine(std::string_view line) override {
        ++lines;
        last = std::string(line);
    }
    int lines = 0;
    std::string last;
};

struct Rig {
    explicit Rig(std::filesystem::path resources)
        : player(SamplePlayerSetup{
              output, clock, log, mainQueue, idleQueue, fadeQueue, std::move(resources), 1, {}}) {}
    SteadyClock clock;
    CountingLog log;
    test::ManualMainQueue mainQueue{clock};
    test::ManualTimerQueue idleQueue{clock}; // never run: no idle pause during a run
    test::ManualTimerQueue fadeQueue{clock};
    OfflineAudioOutput output;
    SamplePlayer player;
};

void writeShortSample(const std::filesystem::path& path) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    const std::vector<float> samples(16, 0.5F);
    sf_writef_float(file, samples.data(), 16);
    sf_close(file);
}

// Plays a 16-frame sample round-robin on the ten scroll voices. Every 100 plays, with the
// timer paused, the offline output renders enough to drain the voices' queues, so every call
// takes the full path (no refusal: log_lines stays 1, the start line). Each call is timed on
// its own for the median and the 99th percentile.
void BM_PlayFromTheCallersSide(benchmark::State& state) {
    test::TempDir dir;
    writeShortSample(dir.path() / "Wub.wav");
    Rig rig(dir.path());
    const std::vector<std::string_view> names{"Wub"};
    rig.player.preload(names);
    CallLatency latency;
    int sinceDrain = 0;
    for (auto _ : state) {
        latency.time([&] { rig.player.play("Wub", SoundCategory::scroll, 0.8F, 1.0F); });
        if (++sinceDrain == 100) {
            state.PauseTiming();
            rig.output.pullPeriods(2);
            sinceDrain = 0;
            state.ResumeTiming();
        }
    }
    latency.report(state);
    state.counters["log_lines"] = rig.log.lines;
}
BENCHMARK(BM_PlayFromTheCallersSide)->UseRealTime();

// The device is gone (the output lost it and its retry has not brought it back): each play
// only marks activity and counts the dropped sound; it must never open the output or wait for
// it. Once every 10 s of the run a reminder line is posted to the main queue (never run here);
// start_calls shows that no play tried to open the output.
void BM_PlayWhileTheDeviceIsGone(benchmark::State& state) {
    test::TempDir dir;
    writeShortSample(dir.path() / "Wub.wav");
    Rig rig(dir.path());
    const std::vector<std::string_view> names{"Wub"};
    rig.player.preload(names);
    rig.output.loseDevice();
    rig.mainQueue.drain(); // the restart fails: the outage begins, the output retries
    const int startsBefore = rig.output.startCalls();
    CallLatency latency;
    for (auto _ : state) {
        latency.time([&] { rig.player.play("Wub", SoundCategory::scroll, 0.8F, 1.0F); });
    }
    latency.report(state);
    state.counters["start_calls"] = rig.output.startCalls() - startsBefore;
    state.counters["engine_failed"] = rig.player.engineState() == EngineState::failed ? 1 : 0;
}
BENCHMARK(BM_PlayWhileTheDeviceIsGone)->UseRealTime();

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

// One launch: the player (graph, ticks) and then the 99 samples of the launch list.
void BM_LaunchPreload(benchmark::State& state) {
    for (auto _ : state) {
        const long before = residentKilobytes();
        auto rig = std::make_unique<Rig>(KIVO_RESOURCE_DIR);
        const long constructed = residentKilobytes();
        rig->player.preload(launchSampleList());
        const long after = residentKilobytes();
        std::size_t cached = 0;
        for (std::string_view name : launchSampleList()) {
            cached += rig->player.cachedBuffer(name) != nullptr ? 1 : 0;
        }
        state.counters["rss_before_kB"] = static_cast<double>(before);
        state.counters["rss_player_kB"] = static_cast<double>(constructed);
        state.counters["rss_after_preload_kB"] = static_cast<double>(after);
        state.counters["preload_delta_kB"] = static_cast<double>(after - constructed);
        state.counters["cached"] = static_cast<double>(cached);
    }
}
BENCHMARK(BM_LaunchPreload)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
