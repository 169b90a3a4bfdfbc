// Latency of the X11 source under a private Xvfb: from an XTest key press leaving the injecting
// client to the detector's callback on the input thread (where the controller is called). Each
// iteration injects one press (and its release) and waits for the callback; the reported time
// per iteration is that latency, with the median and the 99th percentile as counters.
#include "core/input/GlobalInputDetector.h"
#include "integration/x11/XTestInjector.h"
#include "integration/x11/XvfbServer.h"
#include "platform/linux/x11/XInput2Source.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using namespace kivo;
using Steady = std::chrono::steady_clock;

class SteadyClock final : public Clock {
public:
    double now() const override {
        return std::chrono::duration<double>(Steady::now().time_since_epoch()).count();
    }
};

class QuietLog final : public LogSink {
public:
    void writeLine(std::string_view) override {}
};

void BM_X11InjectToCallback(benchmark::State& state) {
    test::XvfbServer server;
    test::XTestInjector inject(server.display());
    if (server.display().empty() || !inject.connected()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    SteadyClock clock;
    QuietLog log;
    XInput2Source source(server.display());
    GlobalInputDetector detector(source, clock, log, "io.kivo.Kivo.InputTap");
    std::mutex lock;
    std::condition_variable arrived;
    long seen = 0;
    Steady::time_point at;
    detector.setHandlers({}, [&](const InteractionEvent&) {
        const Steady::time_point now = Steady::now();
        std::lock_guard guard(lock);
        at = now;
        ++seen;
        arrived.notify_all();
    });
    if (!detector.start()) {
        state.SkipWithError("the X11 source did not start");
        return;
    }
    std::vector<double> latencies;
    latencies.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        long before = 0;
        {
            std::lock_guard guard(lock);
            before = seen;
        }
        const Steady::time_point sent = Steady::now();
        inject.key(30, true); // A: one keyDown; its release gives no callback
        Steady::time_point got;
        {
            std::unique_lock guard(lock);
            arrived.wait(guard, [&] { return seen > before; });
            got = at;
        }
        const double seconds = std::chrono::duration<double>(got - sent).count();
        state.SetIterationTime(seconds);
        latencies.push_back(seconds);
        inject.key(30, false);
    }
    detector.stop();
    std::sort(latencies.begin(), latencies.end());
    const auto pick = [&](double q) {
        return latencies[std::min(
            latencies.size() - 1,
            static_cast<std::size_t>(q * static_cast<double>(latencies.size())))];
    };
    state.counters["median_us"] = pick(0.5) * 1e6;
    state.counters["p99_us"] = pick(0.99) * 1e6;
}
BENCHMARK(BM_X11InjectToCallback)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
