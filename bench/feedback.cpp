// Cost of the feedback decisions on the input thread: the detent arithmetic on a trackpad
// stream, the scroll pipeline with and without a detent, and a drag move below 40 points.
// The fakes count calls and nothing else, so the figures are the core's own cost.
#include "BenchDoubles.h"
#include "core/feedback/DetentEngine.h"
#include "core/feedback/HapticEngine.h"
#include "core/feedback/InteractionController.h"
#include "core/feedback/ScrollController.h"
#include "core/settings/SettingsSnapshot.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace kivo;
using namespace kivo::bench;

struct Rig : FeedbackDoubles {
    std::unique_ptr<ScrollController> scrollPipeline() {
        return std::make_unique<ScrollController>(DetentEngine{}, player, haptics, settings);
    }
};

// A trackpad flick at 120 Hz: finger motion rising to 25 points per frame and back, then
// momentum decaying by 7 % per frame, then 0.4 s of rest before the next flick.
std::vector<ScrollEvent> trackpadStream(double* duration) {
    std::vector<ScrollEvent> events;
    constexpr double frame = 1.0 / 120.0;
    double t = 0.0;
    for (int flick = 0; flick < 8; ++flick) {
        const double peak = 8.0 + 3.0 * flick;
        for (int i = 0; i < 30; ++i) {
            const double delta = peak * std::sin(3.14159265 * (i + 0.5) / 30.0);
            events.push_back({t, 0.0, -delta, true, i == 0 ? 1 : 2, 0});
            t += frame;
        }
        double momentum = peak * 0.5;
        for (int i = 0; momentum > 0.2; ++i) {
            events.push_back({t, 0.0, -momentum, true, 0, i == 0 ? 1 : 2});
            momentum *= 0.93;
            t += frame;
        }
        t += 0.4;
    }
    *duration = t;
    return events;
}

void BM_DetentEngineTrackpadStream(benchmark::State& state) {
    double duration = 0.0;
    const std::vector<ScrollEvent> stream = trackpadStream(&duration);
    DetentEngine engine;
    std::size_t i = 0;
    double offset = 1000.0;
    long detents = 0;
    for (auto _ : state) {
        ScrollEvent event = stream[i];
        event.timestamp += offset;
        const DetentResult r = engine.process(event);
        benchmark::DoNotOptimize(r);
        detents += r.click ? 1 : 0;
        if (++i == stream.size()) {
            i = 0;
            offset += duration;
        }
    }
    state.counters["detentsPerEvent"] =
        benchmark::Counter(static_cast<double>(detents), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DetentEngineTrackpadStream);

void BM_ScrollControllerHandleNoDetent(benchmark::State& state) {
    Rig rig;
    const auto controller = rig.scrollPipeline();
    // Slow scrolling, one point per frame, a new touch every 20 frames: never a detent.
    double t = 1000.0;
    int n = 0;
    for (auto _ : state) {
        const ScrollEvent event{t, 0.0, 1.0, true, n == 0 ? 1 : 2, 0};
        controller->handle(event);
        t += 1.0 / 120.0;
        n = n == 19 ? 0 : n + 1;
    }
    state.counters["plays"] = static_cast<double>(rig.player.plays);
}
BENCHMARK(BM_ScrollControllerHandleNoDetent);

void BM_ScrollControllerHandleWithDetent(benchmark::State& state) {
    Rig rig;
    const auto controller = rig.scrollPipeline();
    // A fast fling, 0.05 s apart: every event is a detent with a sound and an accepted pulse.
    double t = 1000.0;
    for (auto _ : state) {
        rig.clock.t = t;
        controller->handle({t, 0.0, 400.0, true, 2, 0});
        t += 0.05;
    }
    state.counters["playsPerEvent"] = benchmark::Counter(static_cast<double>(rig.player.plays),
                                                         benchmark::Counter::kAvgIterations);
    state.counters["pulsesPerEvent"] = benchmark::Counter(static_cast<double>(rig.performer.pulses),
                                                          benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrollControllerHandleWithDetent);

void BM_InteractionDragMoveBelow40(benchmark::State& state) {
    Rig rig;
    Random random(1);
    InteractionController controller(rig.player, rig.haptics, rig.settings, random);
    controller.handle(InteractionEvent::mouseDragged(0.0, 0.0)); // drag start
    const InteractionEvent move = InteractionEvent::mouseDragged(0.006, 0.008);
    for (auto _ : state) {
        controller.handle(move); // 0.01 points: a pulse only every 4000 moves
        benchmark::DoNotOptimize(controller.dragTravel());
    }
    state.counters["pulses"] = static_cast<double>(rig.performer.pulses);
}
BENCHMARK(BM_InteractionDragMoveBelow40);

} // namespace
