#pragma once

// What single calls cost their caller, timed one by one on the steady clock: the sample player
// benchmarks report each call's median, 99th percentile and maximum in nanoseconds.

#include "core/ports/Clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace kivo::bench {

// Seconds on the steady clock, for code under test that reads real time.
class SteadyClock final : public Clock {
public:
    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

// Keeps the first 2^20 call times of a run (later calls are still made, not kept).
class CallLatency {
public:
    CallLatency() { nanoseconds_.reserve(1 << 20); }

    template <typename Call> void time(Call&& call) {
        const auto start = std::chrono::steady_clock::now();
        call();
        const auto end = std::chrono::steady_clock::now();
        if (nanoseconds_.size() < nanoseconds_.capacity()) {
            nanoseconds_.push_back(std::chrono::duration<double, std::nano>(end - start).count());
        }
    }

    // Sets median_ns, p99_ns and max_ns.
    void report(benchmark::State& state) {
        state.counters["median_ns"] = percentile(0.5);
        state.counters["p99_ns"] = percentile(0.99);
        state.counters["max_ns"] = *std::max_element(nanoseconds_.begin(), nanoseconds_.end());
    }

private:
    double percentile(double p) {
        const auto k = static_cast<std::size_t>(p * static_cast<double>(nanoseconds_.size() - 1));
        std::nth_element(nanoseconds_.begin(),
                         nanoseconds_.begin() + static_cast<std::ptrdiff_t>(k), nanoseconds_.end());
        return nanoseconds_[k];
    }

    std::vector<double> nanoseconds_;
};

} // namespace kivo::bench
