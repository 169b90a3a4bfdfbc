#include "core/audio/analysis/ListenerMeasures.h"

#include "core/audio/analysis/Fft.h"
#include "core/audio/analysis/PressMeasures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace kivo::analysis {

namespace {

constexpr double kFrameSeconds = 0.010;
constexpr double kHopSeconds = 0.0025;
constexpr std::size_t kFramePoints = 1024;
constexpr double kTopHz = 12000.0;
constexpr double kFluxLowHz = 150.0;
constexpr double kFlatnessLowHz = 300.0;
constexpr double kFluxFrom = 0.010;
constexpr double kFluxTo = 0.060;
constexpr double kClickTo = 0.010;
constexpr double kCepstrumTo = 0.090;
constexpr double kCepstrumRange = 1e-6; // frames within 60 dB of the loudest
constexpr double kLogFloor = 1e-10;     // of the loudest frame's power
constexpr int kMelBands = 40;
constexpr double kMelLowHz = 60.0;
constexpr double kCoefficient = 2.0;
constexpr double kNothing = std::numeric_limits<double>::quiet_NaN();

// Bins [first, last] of a 1024-point frame spectrum between two frequencies.
struct BinRange {
    std::size_t first;
    std::size_t last;
};

BinRange binsBetween(double lowHz, double highHz, double sampleRate) {
    const double binHz = sampleRate / static_cast<double>(kFramePoints);
    return {static_cast<std::size_t>(std::ceil(lowHz / binHz)),
            std::min(kFramePoints / 2, static_cast<std::size_t>(std::floor(highHz / binHz)))};
}

bool within(double seconds, double from, double to) {
    return seconds >= from - 1e-9 && seconds <= to + 1e-9;
}

double frameFlux(const Frame& a, const Frame& b, BinRange r) {
    double sumA = 0.0;
    double sumB = 0.0;
    for (std::size_t k = r.first; k <= r.last; ++k) {
        sumA += std::sqrt(a.power[k]);
        sumB += std::sqrt(b.power[k]);
    }
    if (sumA <= 0.0 || sumB <= 0.0) {
        return sumA == sumB ? 0.0 : 1.0;
    }
    double difference = 0.0;
    for (std::size_t k = r.first; k <= r.last; ++k) {
        difference += std::abs(std::sqrt(a.power[k]) / sumA - std::sqrt(b.power[k]) / sumB);
    }
    return 0.5 * difference;
}

double flatnessDb(const Frame& f, BinRange r) {
    double logSum = 0.0;
    double sum = 0.0;
    double top = 0.0;
    for (std::size_t k = r.first; k <= r.last; ++k) {
        top = std::max(top, f.power[k]);
        sum += f.power[k];
    }
    if (top <= 0.0) {
        return 0.0;
    }
    // A bin of exact zero (digital silence) would send the geometric mean to zero: floor it
    // 300 dB under the frame's strongest bin.
    for (std::size_t k = r.first; k <= r.last; ++k) {
        logSum += std::log(std::max(f.power[k], 1e-30 * top));
    }
    const auto n = static_cast<double>(r.last - r.first + 1);
    return 10.0 * std::log10(std::exp(logSum / n) / (sum / n));
}

double melOf(double hz) {
    return 2595.0 * std::log10(1.0 + hz / 700.0);
}
double hzOf(double mel) {
    return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0);
}

// Triangular weights of the 40 mel bands on the frame's bins: weights[band][bin].
std::vector<std::vector<double>> melBank(double sampleRate) {
    std::vector<double> edges(kMelBands + 2);
    const double lo = melOf(kMelLowHz);
    const double hi = melOf(kTopHz);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        edges[i] = hzOf(lo + (hi - lo) * static_cast<double>(i) / (kMelBands + 1));
    }
    const double binHz = sampleRate / static_cast<double>(kFramePoints);
    std::vector<std::vector<double>> bank(kMelBands, std::vector<double>(kFramePoints / 2 + 1));
    for (std::size_t b = 0; b < kMelBands; ++b) {
        for (std::size_t k = 0; k < bank[b].size(); ++k) {
            const double f = static_cast<double>(k) * binHz;
            const double rise = (f - edges[b]) / (edges[b + 1] - edges[b]);
            const double fall = (edges[b + 2] - f) / (edges[b + 2] - edges[b + 1]);
            bank[b][k] = std::max(0.0, std::min(rise, fall));
        }
    }
    return bank;
}

double framePower(const Frame& f) {
    double sum = 0.0;
    for (double p : f.power) {
        sum += p;
    }
    return sum;
}

// Coefficient 2 of the orthonormal DCT-II of the log10 mel energies, counting the level term as
// coefficient 0: the reference figures (ours and the real presses') were taken this way.
double cepstral2(const Frame& f, const std::vector<std::vector<double>>& bank, double floor) {
    double c = 0.0;
    for (std::size_t b = 0; b < bank.size(); ++b) {
        double energy = 0.0;
        for (std::size_t k = 0; k < f.power.size(); ++k) {
            energy += bank[b][k] * f.power[k];
        }
        c += std::log10(std::max(energy, floor)) *
             std::cos(std::numbers::pi * kCoefficient * (static_cast<double>(b) + 0.5) / kMelBands);
    }
    return std::sqrt(2.0 / kMelBands) * c;
}

double mfcc2Spread(const std::vector<Frame>& frames, double sampleRate) {
    double loudest = 0.0;
    for (const Frame& f : frames) {
        loudest = std::max(loudest, framePower(f));
    }
    if (loudest <= 0.0) {
        return kNothing;
    }
    const auto bank = melBank(sampleRate);
    std::vector<double> values;
    for (const Frame& f : frames) {
        if (within(f.seconds, 0.0, kCepstrumTo) && framePower(f) >= kCepstrumRange * loudest) {
            values.push_back(cepstral2(f, bank, kLogFloor * loudest));
        }
    }
    if (values.empty()) {
        return kNothing;
    }
    double mean = 0.0;
    for (double v : values) {
        mean += v;
    }
    mean /= static_cast<double>(values.size());
    double variance = 0.0;
    for (double v : values) {
        variance += (v - mean) * (v - mean);
    }
    return std::sqrt(variance / static_cast<double>(values.size()));
}

} // namespace

std::vector<Frame> pressFrames(std::span<const double> x, std::size_t onset, double sampleRate) {
    const auto length = static_cast<std::size_t>(std::lround(kFrameSeconds * sampleRate));
    const auto hop = static_cast<std::size_t>(std::lround(kHopSeconds * sampleRate));
    std::vector<double> hann(length);
    for (std::size_t i = 0; i < length; ++i) {
        hann[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                       static_cast<double>(length));
    }
    std::vector<Frame> frames;
    std::vector<float> windowed(length);
    for (std::size_t start = 0; start + length <= x.size(); start += hop) {
        for (std::size_t i = 0; i < length; ++i) {
            windowed[i] = static_cast<float>(hann[i] * x[start + i]);
        }
        const std::size_t centre = start + length / 2;
        const std::vector<Complex> bins = realSpectrum(windowed, kFramePoints);
        Frame f{(static_cast<double>(centre) - static_cast<double>(onset)) / sampleRate, {}};
        f.power.reserve(bins.size());
        for (const Complex& b : bins) {
            f.power.push_back(std::norm(b));
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

ListenerMeasures measureListener(std::span<const float> input, double sampleRate, TailWindow tail) {
    ListenerMeasures m;
    const TrimmedPress trimmed = trimToOnset(input, sampleRate);
    if (trimmed.x.empty()) {
        return m;
    }
    m.silent = false;
    const TailTone tone = tailTone(trimmed.x, trimmed.onset, sampleRate, tail);
    m.tonal5 = tone.tonal5;
    m.noiseToToneDb = tone.noiseToToneDb;

    const std::vector<Frame> frames = pressFrames(trimmed.x, trimmed.onset, sampleRate);
    const BinRange fluxBins = binsBetween(kFluxLowHz, kTopHz, sampleRate);
    const BinRange flatBins = binsBetween(kFlatnessLowHz, kTopHz, sampleRate);
    double fluxSum = 0.0;
    int fluxCount = 0;
    double flatSum = 0.0;
    int flatCount = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i > 0 && within(frames[i].seconds, kFluxFrom, kFluxTo)) {
            fluxSum += frameFlux(frames[i - 1], frames[i], fluxBins);
            ++fluxCount;
        }
        if (within(frames[i].seconds, 0.0, kClickTo)) {
            flatSum += flatnessDb(frames[i], flatBins);
            ++flatCount;
        }
    }
    m.flux = fluxCount > 0 ? fluxSum / fluxCount : kNothing;
    m.clickFlatnessDb = flatCount > 0 ? flatSum / flatCount : kNothing;
    m.mfcc2Sd = mfcc2Spread(frames, sampleRate);
    return m;
}

} // namespace kivo::analysis
