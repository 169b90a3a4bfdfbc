#include "core/audio/analysis/Level.h"

#include "core/audio/analysis/TruePeak.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kivo::analysis {

double samplePeak(std::span<const float> x) {
    float peak = 0.0F;
    for (float v : x) {
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}

double mean(std::span<const float> x) {
    double sum = 0.0;
    for (float v : x) {
        sum += v;
    }
    return x.empty() ? 0.0 : sum / static_cast<double>(x.size());
}

double rms(std::span<const float> x) {
    double sum = 0.0;
    for (float v : x) {
        sum += static_cast<double>(v) * v;
    }
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

double crestFactorDb(std::span<const float> x) {
    const double r = rms(x);
    return r > 0.0 ? toDecibels(samplePeak(x) / r) : 0.0;
}

double blockRmsSpreadDb(std::span<const float> x, std::size_t blockSamples) {
    if (blockSamples == 0) {
        return 0.0;
    }
    std::vector<double> levels;
    for (std::size_t start = 0; start + blockSamples <= x.size(); start += blockSamples) {
        levels.push_back(rms(x.subspan(start, blockSamples)));
    }
    if (levels.size() < 2) {
        return 0.0;
    }
    const double top = *std::max_element(levels.begin(), levels.end());
    std::nth_element(levels.begin(),
                     levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2), levels.end());
    const double median = levels[levels.size() / 2];
    return median > 0.0 ? toDecibels(top / median) : 0.0;
}

} // namespace kivo::analysis
