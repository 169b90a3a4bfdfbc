#include "core/audio/analysis/Loudness.h"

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

void filterInPlace(std::vector<double>& y, const Biquad& f) {
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (double& v : y) {
        const double x0 = v;
        const double out = f.b0 * x0 + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
        x2 = x1;
        x1 = x0;
        y2 = y1;
        y1 = out;
        v = out;
    }
}

double toLufs(double meanSquare) {
    return -0.691 + 10.0 * std::log10(meanSquare);
}

} // namespace

double integratedLoudness(std::span<const float> x, double sampleRate) {
    std::vector<double> y(x.begin(), x.end());
    filterInPlace(y, highShelfStage(sampleRate));
    filterInPlace(y, highPassStage(sampleRate));

    const auto block = static_cast<std::size_t>(std::lround(0.4 * sampleRate));
    const auto step = static_cast<std::size_t>(std::lround(0.1 * sampleRate));
    constexpr double kNoLoudness = -std::numeric_limits<double>::infinity();
    if (block == 0 || y.size() < block) {
        return kNoLoudness;
    }
    std::vector<double> prefix(y.size() + 1, 0.0);
    for (std::size_t i = 0; i < y.size(); ++i) {
        prefix[i + 1] = prefix[i] + y[i] * y[i];
    }
    std::vector<double> blocks;
    for (std::size_t start = 0; start + block <= y.size(); start += step) {
        blocks.push_back((prefix[start + block] - prefix[start]) / static_cast<double>(block));
    }

    const auto gatedMean = [&](double thresholdLufs) {
        double sum = 0.0;
        std::size_t count = 0;
        for (double z : blocks) {
            if (z > 0.0 && toLufs(z) > thresholdLufs) {
                sum += z;
                ++count;
            }
        }
        return count == 0 ? 0.0 : sum / static_cast<double>(count);
    };
    const double absoluteGated = gatedMean(-70.0);
    if (absoluteGated <= 0.0) {
        return kNoLoudness;
    }
    const double relativeGated = gatedMean(toLufs(absoluteGated) - 10.0);
    return relativeGated > 0.0 ? toLufs(relativeGated) : kNoLoudness;
}

double m400Loudness(std::span<const float> x, double sampleRate) {
    const auto block = static_cast<std::size_t>(std::lround(0.4 * sampleRate));
    if (x.size() >= block) {
        return integratedLoudness(x, sampleRate);
    }
    std::vector<float> padded(x.begin(), x.end());
    padded.resize(block, 0.0F);
    return integratedLoudness(padded, sampleRate);
}

} // namespace kivo::analysis
