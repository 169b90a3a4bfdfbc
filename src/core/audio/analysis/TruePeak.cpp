#include "core/audio/analysis/TruePeak.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace kivo::analysis {

namespace {

constexpr int kFactor = 4;
constexpr int kHalfTaps = 16; // taps on each side of the interpolated point, per phase

// Windowed-sinc (Blackman) interpolation kernel for phase p/4 between input samples.
double kernel(double distance) {
    if (std::abs(distance) < 1e-12) {
        return 1.0;
    }
    const double span = kHalfTaps + 1.0;
    if (std::abs(distance) >= span) {
        return 0.0;
    }
    const double pix = std::numbers::pi * distance;
    const double sinc = std::sin(pix) / pix;
    const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * distance / span) +
                     0.08 * std::cos(2.0 * std::numbers::pi * distance / span);
    return sinc * w;
}

} // namespace

double truePeak(std::span<const float> x) {
    std::array<std::array<double, 2 * kHalfTaps>, kFactor> phases{};
    for (int p = 1; p < kFactor; ++p) {
        const double frac = static_cast<double>(p) / kFactor;
        for (int t = 0; t < 2 * kHalfTaps; ++t) {
            // Input sample at offset (t - kHalfTaps + 1) from the sample before the point.
            phases[static_cast<std::size_t>(p)][static_cast<std::size_t>(t)] =
                kernel(frac - static_cast<double>(t - kHalfTaps + 1));
        }
    }
    const auto n = static_cast<std::ptrdiff_t>(x.size());
    const float* samples = x.data();
    double peak = 0.0;
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        peak = std::max(peak, static_cast<double>(std::abs(samples[i])));
        // The taps that fall inside the signal: input j = i + t - kHalfTaps + 1.
        const std::ptrdiff_t first = std::max<std::ptrdiff_t>(0, kHalfTaps - 1 - i);
        const std::ptrdiff_t end = std::min<std::ptrdiff_t>(2 * kHalfTaps, n - i + kHalfTaps - 1);
        const std::ptrdiff_t j0 = i - kHalfTaps + 1;
        for (std::size_t p = 1; p < phases.size(); ++p) {
            const double* taps = phases[p].data();
            double sum = 0.0;
            for (std::ptrdiff_t t = first; t < end; ++t) {
                sum += taps[t] * samples[j0 + t];
            }
            peak = std::max(peak, std::abs(sum));
        }
    }
    return peak;
}

double toDecibels(double linear) {
    return linear > 0.0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

} // namespace kivo::analysis
