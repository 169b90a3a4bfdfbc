// Accepted pulse → EV_FF write: the time from the haptic engine accepting a pulse on the main
// thread to the performer's write having returned, on the test suite's stand-in haptic
// touchpad (so the kernel's own handling is not in the figure). Reports median and p99.
#include "FakeInputNodes.h"
#include "core/feedback/HapticEngine.h"
#include "platform/linux/haptics/EvdevHapticPerformer.h"
#include "platform/linux/haptics/HapticTouchpadAbi.h"
#include "support/kivo_test/Fakes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace kivo;

int hapticPad() {
    static const int pad = [] {
        test::FakeDeviceDescriptor d;
        d.name = "Bench Haptic Touchpad";
        d.properties = {INPUT_PROP_POINTER, INPUT_PROP_BUTTONPAD, INPUT_PROP_HAPTIC_TOUCHPAD};
        d.forceFeedback = {FF_HAPTIC};
        return test::FakeInputNodes::add(d);
    }();
    return pad;
}

void BM_AcceptedPulseToWrite(benchmark::State& state) {
    test::CapturingLog log;
    test::FakeClock clock(100.0);
    test::ManualMainQueue queue(clock);
    haptics::EvdevHapticPerformer performer(
        log, {.devicePaths = std::vector{test::FakeInputNodes::devnode(hapticPad())}});
    if (performer.start() != 1) {
        state.SkipWithError("the stand-in haptic touchpad was not taken");
        return;
    }
    HapticEngine engine(clock, queue, performer);
    std::vector<double> samples;
    samples.reserve(1 << 20);
    for (auto _ : state) {
        clock.advance(HapticEngine::kMinInterval); // every pulse is accepted
        const auto start = std::chrono::steady_clock::now();
        const bool accepted = engine.fire(HapticPattern::generic);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(accepted);
        samples.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_us"] = samples[samples.size() / 2];
        state.counters["p99_us"] = samples[samples.size() * 99 / 100];
    }
}
BENCHMARK(BM_AcceptedPulseToWrite)->Iterations(20000);

} // namespace
