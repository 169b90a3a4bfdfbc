// Cost of one raw event on the input thread from the source's callback into the detector
// (conversion to ScrollEvent / InteractionEvent) through the controller's return: a trackpad
// scroll that gives no detent, and a key press that plays its key sound. The player and the
// pulse performer only count, so the figures are the core's own cost. The *Fixed variants run
// a fixed number of events for instruction counts under callgrind. The KeyPressQuiet* runs read
// the quiet word of a real QuietState (the one load per event every input path makes): nothing
// quiet, the screen locked, and the word rewritten all along by a second thread standing in for
// the watchers on the main thread.
#include "BenchDoubles.h"
#include "core/feedback/HapticEngine.h"
#include "core/feedback/InteractionController.h"
#include "core/feedback/ScrollController.h"
#include "core/input/RawInputConverter.h"
#include "core/quiet/QuietState.h"
#include "core/settings/SettingsSnapshot.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace kivo;
using namespace kivo::bench;

// The handlers as the feedback pipeline installs them on the detector; the path under test is
// the detector's converter calling them.
struct Path : FeedbackDoubles {
    explicit Path(const QuietWord& word = neverQuiet()) : quiet(word) {}
    const QuietWord& quiet;
    Random random{1};
    InteractionController interaction{player, haptics, settings, random, nullptr, quiet};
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

// A key press as keyPress() does, its controller reading `state`'s word. Range 0: no reason is
// present; 1: the screen is locked (typing silenced, nothing played); 2: a second thread reports
// and clears a reason that leaves typing heard every 100 us, far more often than any watcher
// does, so the word's cache line keeps moving between the threads.
void BM_InputKeyPressQuiet(benchmark::State& state) {
    CountingPlayer watcherPlayer;
    QuietState quiet(watcherPlayer);
    const auto mode = state.range(0);
    if (mode == 1) {
        quiet.report(QuietReason::screenLocked, QuietScope::everything());
    }
    std::atomic<bool> stop{false};
    std::thread watchers;
    if (mode == 2) {
        // QuietState belongs to this thread alone from here on (its main thread).
        watchers = std::thread([&] {
            while (!stop.load(std::memory_order_relaxed)) {
                quiet.report(QuietReason::application, QuietScope::of({QuietTarget::mouse}),
                             "game");
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                quiet.clear(QuietReason::application);
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    }
    Path path(quiet.word());
    for (auto _ : state) {
        path.converter.onKey({1, 30, 1});
        path.clock.t += 0.1;
    }
    stop = true;
    if (watchers.joinable()) {
        watchers.join();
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
BENCHMARK(BM_InputKeyPressQuiet)->ArgName("watchers")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_InputScrollNoDetentFixed)->Iterations(100000);
BENCHMARK(BM_InputKeyPressFixed)->Iterations(100000);

} // namespace
