// Cost of one raw event on the input thread from the source's callback into the detector
// (conversion to ScrollEvent / InteractionEvent) through the controller's return: a trackpad
// scroll that gives no detent, and a key press that plays its key sound. The player and the
// pulse performer only count, so the figures are the core's own cost. The *Fixed variants run
// a fixed number of events for instruction counts under callgrind.
#include "BenchDoubles.h"
#include "core/feedback/HapticEngine.h"
#include "core/feedback/InteractionController.h"
#include "core/feedback/ScrollController.h"
#include "core/input/RawInputConverter.h"
#include "core/settings/SettingsSnapshot.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kivo;
using namespace kivo::bench;

// The handlers as the feedback pipeline installs them on the detector; the path under test is
// the detector's converter calling them.
struct Path : FeedbackDoubles {
    Random random{1};
    InteractionController interaction{player, haptics, settings, random};
    ScrollController scroll{DetentEngine{}, player, haptics, settings};
    ScrollCallback onScroll = [this](const ScrollEvent& e) { scroll.handle(e); };
    InteractionCallback onInteraction = [this](const InteractionEvent& e) {
        interaction.handle(e);
    };
    RawInputConverter converter{clock, onScroll, onInteraction};
};

// Two-finger touchpad scrolling, one pixel per frame at 120 Hz, a new touch every 20 frames
// (libinput's stop event, then a fresh sequence): 20 px per touch never reaches a detent.
void scrollNoDetent(benchmark::State& state) {
    Path path;
    int n = 0;
    for (auto _ : state) {
        const bool stop = n == 19;
        path.converter.onScroll(
            {1, ScrollSourceKind::finger, stop ? 0.0 : 1.0, 0.0, 0.0, 0.0, stop});
        path.clock.t += 1.0 / 120.0;
        n = stop ? 0 : n + 1;
    }
    state.counters["plays"] = static_cast<double>(path.player.plays);
}

// A key press (A) 0.1 s after the previous one: converted to keyDown, the controller picks a
// key sample and plays it.
void keyPress(benchmark::State& state) {
    Path path;
    for (auto _ : state) {
        path.converter.onKey({1, 30, 1});
        path.clock.t += 0.1;
    }
    state.counters["playsPerEvent"] = benchmark::Counter(static_cast<double>(path.player.plays),
                                                         benchmark::Counter::kAvgIterations);
}

void BM_InputScrollNoDetent(benchmark::State& state) {
    scrollNoDetent(state);
}
void BM_InputKeyPress(benchmark::State& state) {
    keyPress(state);
}
void BM_InputScrollNoDetentFixed(benchmark::State& state) {
    scrollNoDetent(state);
}
void BM_InputKeyPressFixed(benchmark::State& state) {
    keyPress(state);
}

BENCHMARK(BM_InputScrollNoDetent);
BENCHMARK(BM_InputKeyPress);
BENCHMARK(BM_InputScrollNoDetentFixed)->Iterations(100000);
BENCHMARK(BM_InputKeyPressFixed)->Iterations(100000);

} // namespace
