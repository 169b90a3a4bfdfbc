#include "core/audio/analysis/PressMeasures.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace kivo::analysis {

namespace {

std::size_t samples(double seconds, double sampleRate) {
    return static_cast<std::size_t>(std::lround(seconds * sampleRate));
}

// 20 log10 of the largest |x| over the trailing `window` samples, re the largest |x| of all.
std::vector<double> peakHeldDb(std::span<const double> x, std::size_t window) {
    std::vector<double> held(x.size());
    std::deque<std::size_t> candidates; // magnitudes decrease front to back
    double top = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double v = std::abs(x[i]);
        top = std::max(top, v);
        while (!candidates.empty() && std::abs(x[candidates.back()]) <= v) {
            candidates.pop_back();
        }
        candidates.push_back(i);
        if (candidates.front() + window <= i) {
            candidates.pop_front();
        }
        held[i] = std::abs(x[candidates.front()]);
    }
    for (double& h : held) {
        h = top > 0.0 && h > 0.0 ? 20.0 * std::log10(h / top)
                                 : -std::numeric_limits<double>::infinity();
    }
    return held;
}

} // namespace

std::vector<Transient> pressTransients(std::span<const double> x, std::size_t onset,
                                       double sampleRate) {
    const std::size_t hold = std::max<std::size_t>(1, samples(0.001, sampleRate));
    const std::size_t riseWindow = samples(0.003, sampleRate);
    const std::size_t mergeGap = samples(0.002, sampleRate);
    const std::vector<double> h = peakHeldDb(x, hold);
    const auto levelAfter = [&](std::size_t at) {
        const std::size_t end = std::min(h.size(), at + riseWindow + 1);
        return at < end ? *std::max_element(h.begin() + static_cast<std::ptrdiff_t>(at),
                                            h.begin() + static_cast<std::ptrdiff_t>(end))
                        : -std::numeric_limits<double>::infinity();
    };

    std::vector<Transient> out{{0.0, levelAfter(onset)}};
    std::size_t last = onset;
    bool inEdge = false;
    std::deque<std::size_t> lows; // indices of h[i - riseWindow .. i], levels rise front to back
    for (std::size_t i = 0; i < h.size(); ++i) {
        while (!lows.empty() && h[lows.back()] >= h[i]) {
            lows.pop_back();
        }
        lows.push_back(i);
        if (lows.front() + riseWindow < i) {
            lows.pop_front();
        }
        // Lowest level over the last 3 ms; before the signal starts it is silent.
        const double lowest =
            i < riseWindow ? -std::numeric_limits<double>::infinity() : h[lows.front()];
        const bool rising = h[i] >= -25.0 && h[i] - lowest >= 6.0;
        // An edge under 2 ms after the last one kept (the onset included) merges into it.
        if (rising && !inEdge && i > last && i - last >= mergeGap) {
            out.push_back({static_cast<double>(i - onset) / sampleRate, levelAfter(i)});
            last = i;
        }
        inEdge = rising;
    }
    return out;
}

} // namespace kivo::analysis
