#include "core/audio/analysis/OnsetDetector.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace kivo::analysis {

namespace {

// Largest |x| over the trailing `window` samples (a monotonic queue: linear time).
std::vector<double> slidingPeak(std::span<const float> x, std::size_t window) {
    std::vector<double> out(x.size());
    std::deque<std::size_t> candidates; // indices whose magnitudes decrease front to back
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double v = std::abs(x[i]);
        while (!candidates.empty() && std::abs(x[candidates.back()]) <= v) {
            candidates.pop_back();
        }
        candidates.push_back(i);
        if (candidates.front() + window <= i) {
            candidates.pop_front();
        }
        out[i] = std::abs(x[candidates.front()]);
    }
    return out;
}

} // namespace

std::vector<std::size_t> detectOnsets(std::span<const float> x, double sampleRate,
                                      const OnsetOptions& options) {
    const auto window =
        static_cast<std::size_t>(std::max(1.0, std::round(options.windowSeconds * sampleRate)));
    const auto lookback =
        static_cast<std::size_t>(std::max(1.0, std::round(options.lookbackSeconds * sampleRate)));
    const auto gap =
        static_cast<std::size_t>(std::max(0.0, options.minimumGapSeconds * sampleRate));
    const double floor = std::pow(10.0, options.floorDb / 20.0);
    const double rise = std::pow(10.0, options.riseDb / 20.0);

    const std::vector<double> env = slidingPeak(x, window);
    std::vector<std::size_t> onsets;
    bool haveLast = false;
    std::size_t last = 0;
    for (std::size_t i = 0; i < env.size(); ++i) {
        if (env[i] < floor || (haveLast && i < last + gap)) {
            continue;
        }
        // Minimum of the envelope over the lookback (before the start, the signal is silent).
        const std::size_t from = i >= lookback ? i - lookback : 0;
        double lowest = i >= lookback ? env[from] : 0.0;
        std::size_t lowestAt = from;
        for (std::size_t j = from; j < i; ++j) {
            if (env[j] < lowest) {
                lowest = env[j];
                lowestAt = j;
            }
        }
        if (env[i] < rise * lowest || env[i] <= lowest) {
            continue;
        }
        const double mark = lowest + 0.1 * (env[i] - lowest);
        std::size_t start = lowestAt;
        while (start < i && env[start] < mark) {
            ++start;
        }
        if (haveLast && start < last + gap) {
            continue;
        }
        onsets.push_back(start);
        last = start;
        haveLast = true;
    }
    return onsets;
}

} // namespace kivo::analysis
