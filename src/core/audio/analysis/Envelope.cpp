#include "core/audio/analysis/Envelope.h"

#include <algorithm>
#include <cmath>

namespace kivo::analysis {

std::vector<double> slidingRms(std::span<const float> x, std::size_t window) {
    std::vector<double> out(x.size());
    if (window == 0) {
        return out;
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sum += static_cast<double>(x[i]) * x[i];
        if (i >= window) {
            sum -= static_cast<double>(x[i - window]) * x[i - window];
        }
        const double count = static_cast<double>(std::min(i + 1, window));
        out[i] = std::sqrt(std::max(sum, 0.0) / count);
    }
    return out;
}

std::optional<std::size_t> firstSampleAbove(std::span<const float> x, double fraction) {
    float peak = 0.0F;
    for (float v : x) {
        peak = std::max(peak, std::abs(v));
    }
    if (peak <= 0.0F) {
        return std::nullopt;
    }
    const double threshold = fraction * peak;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::abs(x[i]) >= threshold) {
            return i;
        }
    }
    return std::nullopt;
}

namespace {

std::vector<double> attackEnvelope(std::span<const float> x, double sampleRate) {
    const auto window = static_cast<std::size_t>(std::max(1.0, std::round(0.00025 * sampleRate)));
    return slidingRms(x, window);
}

// Samples from the first envelope value at 10 % of `top` to the first at 90 %.
double riseSeconds(const std::vector<double>& env, double top, double sampleRate) {
    std::size_t low = 0;
    while (low < env.size() && env[low] < 0.1 * top) {
        ++low;
    }
    std::size_t high = low;
    while (high < env.size() && env[high] < 0.9 * top) {
        ++high;
    }
    return static_cast<double>(high - low) / sampleRate;
}

} // namespace

double attackSeconds(std::span<const float> x, double sampleRate) {
    const std::vector<double> env = attackEnvelope(x, sampleRate);
    const double top = env.empty() ? 0.0 : *std::max_element(env.begin(), env.end());
    return top > 0.0 ? riseSeconds(env, top, sampleRate) : 0.0;
}

double leadingAttackSeconds(std::span<const float> x, double sampleRate) {
    const std::vector<double> env = attackEnvelope(x, sampleRate);
    const double top = env.empty() ? 0.0 : *std::max_element(env.begin(), env.end());
    if (top <= 0.0) {
        return 0.0;
    }
    std::size_t first = 0;
    while (env[first] < 0.25 * top) {
        ++first;
    }
    const auto span = static_cast<std::size_t>(std::round(0.001 * sampleRate));
    const std::size_t end = std::min(env.size(), first + span + 1);
    const double local = *std::max_element(env.begin() + static_cast<std::ptrdiff_t>(first),
                                           env.begin() + static_cast<std::ptrdiff_t>(end));
    return riseSeconds(env, local, sampleRate);
}

double energyFractionWithin(std::span<const float> x, double sampleRate, double seconds) {
    const auto limit = static_cast<std::size_t>(std::max(0.0, seconds * sampleRate));
    double head = 0.0;
    double total = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double e = static_cast<double>(x[i]) * x[i];
        total += e;
        if (i < limit) {
            head += e;
        }
    }
    return total > 0.0 ? head / total : 0.0;
}

} // namespace kivo::analysis
