#include "core/audio/analysis/Loudness.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace kivo::analysis {

namespace {

struct Biquad {
    double b0, b1, b2, a1, a2;
};

// The two K-weighting stages, derived for any sample rate from their analogue prototypes; at
// 48 kHz they reproduce the coefficients tabulated in the recommendation.
Biquad highShelfStage(double sampleRate) {
    const double f0 = 1681.974450955533;
    const double gainDb = 3.999843853973347;
    const double q = 0.7071752369554196;
    const double k = std::tan(std::numbers::pi * f0 / sampleRate);
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad highPassStage(double sampleRate) {
    const double f0 = 38.13547087602444;
    const double q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * f0 / sampleRate);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// One stage's inputs and outputs of the last two samples.
struct BiquadState {
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    double next(const Biquad& f, double x0) {
        const double out = f.b0 * x0 + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
        x2 = x1;
        x1 = x0;
        y2 = y1;
        y1 = out;
        return out;
    }
};

double toLufs(double meanSquare) {
    return -0.691 + 10.0 * std::log10(meanSquare);
}

} // namespace

namespace {

// The gated loudness of `x` followed by zeros up to `length` samples. One pass: both K-weighting
// stages and the running sum of the squared output run sample by sample, and only the sums at
// the edges of the 400 ms blocks (every 100 ms) are kept. The arithmetic is the same, in the same
// order, as filtering the whole signal stage after stage and summing it up front, so the result
// is too, to the last bit; it only needs no copy of the signal.
double gatedLoudness(std::span<const float> x, std::size_t length, double sampleRate) {
    const auto block = static_cast<std::size_t>(std::lround(0.4 * sampleRate));
    const auto step = static_cast<std::size_t>(std::lround(0.1 * sampleRate));
    constexpr double kNoLoudness = -std::numeric_limits<double>::infinity();
    if (block == 0 || step == 0 || length < block) {
        return kNoLoudness;
    }
    const std::size_t blockCount = (length - block) / step + 1;
    // The sum of squares of the samples before the start and before the end of each block.
    std::vector<double> sumAtStart(blockCount, 0.0);
    std::vector<double> sumAtEnd(blockCount, 0.0);
    const Biquad shelf = highShelfStage(sampleRate);
    const Biquad highPass = highPassStage(sampleRate);
    BiquadState shelfState;
    BiquadState highPassState;
    double sum = 0.0;
    std::size_t nextStart = 1; // block whose start sum comes next (block 0 starts at 0)
    std::size_t nextEnd = 0;
    std::size_t startAt = step; // samples summed when it comes
    std::size_t endAt = block;
    std::size_t summed = 0;
    const std::size_t given = std::min(x.size(), length);
    for (std::size_t i = 0; i < length; ++i) {
        const double x0 = i < given ? static_cast<double>(x[i]) : 0.0;
        const double y = highPassState.next(highPass, shelfState.next(shelf, x0));
        sum = sum + y * y;
        ++summed;
        if (summed == startAt && nextStart < blockCount) {
            sumAtStart[nextStart++] = sum;
            startAt += step;
        }
        if (summed == endAt && nextEnd < blockCount) {
            sumAtEnd[nextEnd++] = sum;
            endAt += step;
        }
    }
    std::vector<double> blocks(blockCount);
    for (std::size_t k = 0; k < blockCount; ++k) {
        blocks[k] = (sumAtEnd[k] - sumAtStart[k]) / static_cast<double>(block);
    }

    const auto gatedMean = [&](double thresholdLufs) {
        double total = 0.0;
        std::size_t count = 0;
        for (double z : blocks) {
            if (z > 0.0 && toLufs(z) > thresholdLufs) {
                total += z;
                ++count;
            }
        }
        return count == 0 ? 0.0 : total / static_cast<double>(count);
    };
    const double absoluteGated = gatedMean(-70.0);
    if (absoluteGated <= 0.0) {
        return kNoLoudness;
    }
    const double relativeGated = gatedMean(toLufs(absoluteGated) - 10.0);
    return relativeGated > 0.0 ? toLufs(relativeGated) : kNoLoudness;
}

} // namespace

double integratedLoudness(std::span<const float> x, double sampleRate) {
    return gatedLoudness(x, x.size(), sampleRate);
}

double m400Loudness(std::span<const float> x, double sampleRate) {
    const auto block = static_cast<std::size_t>(std::lround(0.4 * sampleRate));
    return gatedLoudness(x, std::max(x.size(), block), sampleRate);
}

} // namespace kivo::analysis
