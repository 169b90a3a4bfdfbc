// What an offline replay costs without the process around it: the launch wiring (graph, the
// 99-sample preload, the controllers) and the render of the bundled demo trace (14.6 s of audio)
// on the virtual clock, 128 frames at a time.
//
//   build/release/bench/kivo_bench_replay
#include "core/audio/engine/OfflineAudioOutput.h"
#include "core/pipeline/EventThread.h"
#include "core/pipeline/FeedbackPipeline.h"
#include "core/pipeline/ManualClock.h"
#include "core/pipeline/PulseLog.h"
#include "core/pipeline/ReplayContactFrameSource.h"
#include "core/pipeline/ReplayInputDetector.h"
#include "core/pipeline/TimedTaskQueue.h"
#include "core/pipeline/TraceReplayer.h"
#include "core/trace/TraceReader.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <vector>

namespace {

using namespace kivo;

class QuietLog final : public LogSink {
public:
    void writeLine(std::string_view) override {}
};

constexpr std::size_t kQuantum = 128;

struct Replay {
    Replay() {
        pipeline.launch(nullptr);
        detector.start();
        pipeline.startListening();
    }
    ManualClock clock{1000.0};
    TimedTaskQueue main{clock};
    TimedTaskQueue idle{clock};
    TimedTaskQueue fade{clock};
    OfflineAudioOutput output{static_cast<int>(kQuantum)};
    PulseLog pulses{clock};
    QuietLog log;
    SettingsSnapshot snapshot;
    ReplayInputDetector detector;
    ReplayContactFrameSource touchpad;
    FeedbackPipeline pipeline{FeedbackPipelineSetup{clock, main, idle, fade, output, pulses, log,
                                                    snapshot, KIVO_RESOURCE_DIR, detector, touchpad,
                                                    1}};
    EventThread input{"bench.input"};
    EventThread touch{"bench.touch"};
};

std::vector<TraceEvent> demoTrace() {
    std::ifstream in(std::string(KIVO_RESOURCE_DIR) + "/demo.jsonl");
    return readTrace(in).value().events;
}

void BM_LaunchWiring(benchmark::State& state) {
    for (auto _ : state) {
        auto replay = std::make_unique<Replay>();
        benchmark::DoNotOptimize(replay.get());
    }
}
BENCHMARK(BM_LaunchWiring)->Unit(benchmark::kMillisecond);

void BM_RenderDemoTrace(benchmark::State& state) {
    const auto events = demoTrace();
    std::vector<float> quantum(kQuantum);
    std::size_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto replay = std::make_unique<Replay>();
        TraceReplayer replayer(
            replay->input, replay->touch,
            {[&r = *replay](const ScrollEvent& e) { r.detector.deliver(e); },
             [&r = *replay](const InteractionEvent& e) { r.detector.deliver(e); },
             [&r = *replay](const ContactFrame& f) { r.touchpad.deliver(f); }},
            {&replay->main, &replay->idle, &replay->fade});
        TraceReplayer::Tail tail;
        tail.soundedOut = [&r = *replay] { return !r.pipeline.isSounding(); };
        state.ResumeTiming();
        frames = replayer.renderOffline(
            events, replay->clock, 1000.0, kEngineSampleRate, kQuantum, tail, [&](std::size_t n) {
                replay->output.pull(std::span<float>(quantum.data(), n));
                return true;
            });
        state.PauseTiming();
        replay.reset();
        state.ResumeTiming();
    }
    state.counters["audio_s"] = static_cast<double>(frames) / kEngineSampleRate;
    state.counters["events"] = static_cast<double>(events.size());
}
BENCHMARK(BM_RenderDemoTrace)->Unit(benchmark::kMillisecond);

} // namespace
