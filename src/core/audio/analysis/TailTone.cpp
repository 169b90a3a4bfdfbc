// The tail's spectrum on a 1 Hz grid and what it says: how much of the tail's power a few
// steady tones hold (tonal5) and how much is noise between partials (noise-to-tone ratio).
#include "core/audio/analysis/Fft.h"
#include "core/audio/analysis/ListenerMeasures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace kivo::analysis {

namespace {

constexpr double kLowHz = 150.0;
constexpr double kHighHz = 12000.0;
constexpr std::size_t kPickHalfWidth = 10; // bins: a 21 Hz window
constexpr std::size_t kPickBlank = 50;     // bins blanked either side of a pick
constexpr int kPicks = 5;
constexpr std::size_t kPeakHalfWidth = 30; // a partial is the largest within +-30 Hz
constexpr std::size_t kMedianHalfWidth = 250;
constexpr double kPartialOverMedian = 10.0; // 10 dB in power
constexpr double kPartialUnderTop = 1e-4;   // 40 dB
constexpr double kCapDb = 40.0;

// Median of v[lo, hi) (the upper one of an even count).
double medianOf(const std::vector<double>& v, std::size_t lo, std::size_t hi,
                std::vector<double>& scratch) {
    scratch.assign(v.begin() + static_cast<std::ptrdiff_t>(lo),
                   v.begin() + static_cast<std::ptrdiff_t>(hi));
    const auto middle = scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2);
    std::nth_element(scratch.begin(), middle, scratch.end());
    return *middle;
}

double tonal5Of(const std::vector<double>& p, double total) {
    const std::size_t n = p.size();
    std::vector<double> prefix(n + 1, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        prefix[k + 1] = prefix[k] + p[k];
    }
    std::vector<double> window(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t lo = k >= kPickHalfWidth ? k - kPickHalfWidth : 0;
        const std::size_t hi = std::min(n, k + kPickHalfWidth + 1);
        window[k] = prefix[hi] - prefix[lo];
    }
    double picked = 0.0;
    for (int pick = 0; pick < kPicks; ++pick) {
        const auto best = std::max_element(window.begin(), window.end());
        if (*best <= 0.0) {
            break;
        }
        picked += *best;
        const auto at = static_cast<std::size_t>(best - window.begin());
        const std::size_t lo = at >= kPickBlank ? at - kPickBlank : 0;
        const std::size_t hi = std::min(n, at + kPickBlank + 1);
        std::fill(window.begin() + static_cast<std::ptrdiff_t>(lo),
                  window.begin() + static_cast<std::ptrdiff_t>(hi), -1.0);
    }
    return picked / total;
}

double noiseToToneDbOf(const std::vector<double>& p, double total) {
    const std::size_t n = p.size();
    const double top = *std::max_element(p.begin(), p.end());
    std::vector<char> tone(n, 0);
    std::vector<double> scratch;
    for (std::size_t k = 0; k < n; ++k) {
        if (p[k] < kPartialUnderTop * top) {
            continue;
        }
        const std::size_t lo = k >= kPeakHalfWidth ? k - kPeakHalfWidth : 0;
        const std::size_t hi = std::min(n, k + kPeakHalfWidth + 1);
        if (*std::max_element(p.begin() + static_cast<std::ptrdiff_t>(lo),
                              p.begin() + static_cast<std::ptrdiff_t>(hi)) > p[k]) {
            continue;
        }
        const std::size_t mlo = k >= kMedianHalfWidth ? k - kMedianHalfWidth : 0;
        const std::size_t mhi = std::min(n, k + kMedianHalfWidth + 1);
        if (p[k] < kPartialOverMedian * medianOf(p, mlo, mhi, scratch)) {
            continue;
        }
        std::fill(tone.begin() + static_cast<std::ptrdiff_t>(lo),
                  tone.begin() + static_cast<std::ptrdiff_t>(hi), 1);
    }
    double tonePower = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        tonePower += tone[k] != 0 ? p[k] : 0.0;
    }
    const double noisePower = total - tonePower;
    if (tonePower <= 0.0) {
        return kCapDb;
    }
    if (noisePower <= 0.0) {
        return -std::numeric_limits<double>::infinity();
    }
    return std::min(kCapDb, 10.0 * std::log10(noisePower / tonePower));
}

} // namespace

TailTone tailTone(std::span<const double> x, std::size_t onset, double sampleRate,
                  TailWindow tail) {
    const auto from = onset + static_cast<std::size_t>(std::lround(tail.fromSeconds * sampleRate));
    const auto length =
        static_cast<std::size_t>(std::lround((tail.toSeconds - tail.fromSeconds) * sampleRate));
    // A 1 Hz grid: the transform is one second long.
    const auto points = static_cast<std::size_t>(std::lround(sampleRate));
    std::vector<float> segment(length, 0.0F);
    for (std::size_t i = 0; i < length && from + i < x.size(); ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                                 static_cast<double>(length));
        segment[i] = static_cast<float>(hann * x[from + i]);
    }
    const std::vector<Complex> bins = realSpectrum(segment, points);
    const double binHz = sampleRate / static_cast<double>(points);
    const auto firstBin = static_cast<std::size_t>(std::ceil(kLowHz / binHz));
    const auto lastBin =
        std::min(bins.size() - 1, static_cast<std::size_t>(std::floor(kHighHz / binHz)));
    std::vector<double> p;
    for (std::size_t k = firstBin; k <= lastBin; ++k) {
        p.push_back(std::norm(bins[k]));
    }
    double total = 0.0;
    for (double v : p) {
        total += v;
    }
    if (total <= 0.0) {
        const double nothing = std::numeric_limits<double>::quiet_NaN();
        return {nothing, nothing};
    }
    return {tonal5Of(p, total), noiseToToneDbOf(p, total)};
}

} // namespace kivo::analysis
