#include "NoiseBurst.h"

#include "Biquad.h"

#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace kivo::soundgen {

namespace {

// e^(-t / decay) at t = j / kSampleRate, j = 0 .. n-1, for one decay time. A take's noise
// bursts keep their decay times from attempt to attempt of the variant search (only its modes
// and timing are jittered), so each curve is computed once and read by every attempt, exactly as
// it would be computed afresh. Emptied when it holds more than kDecayCacheLimit values.
constexpr std::size_t kDecayCacheLimit = std::size_t{1} << 21U; // 16 MiB

const std::vector<double>& decayCurve(double decayMs, std::size_t n) {
    static std::map<double, std::vector<double>> curves;
    static std::size_t held = 0;
    if (held > kDecayCacheLimit && curves.find(decayMs) == curves.end()) {
        curves.clear();
        held = 0;
    }
    std::vector<double>& curve = curves[decayMs];
    for (std::size_t j = curve.size(); j < n; ++j) {
        const double t = static_cast<double>(j) / kSampleRate;
        curve.push_back(std::exp(-t * 1000.0 / decayMs));
        ++held;
    }
    return curve;
}

} // namespace

NoiseBurst resonance(double centreHz, double q, double level, double decayMs) {
    return {NoiseShape::bandPass, level * std::sqrt(1000.0 * q / centreHz), decayMs, centreHz, q};
}

void addNoiseBurst(Signal& out, std::size_t start, const NoiseBurst& burst, double gain,
                   NoiseSource& noise) {
    std::optional<Biquad> filter;
    switch (burst.shape) {
    case NoiseShape::lowPass:
        filter = Biquad::lowPass(burst.cutoffHz, burst.q);
        break;
    case NoiseShape::highPass:
        filter = Biquad::highPass(burst.cutoffHz, burst.q);
        break;
    case NoiseShape::bandPass:
        filter = Biquad::bandPass(burst.cutoffHz, burst.q);
        break;
    case NoiseShape::difference:
        break;
    }
    double previous = 0.0;
    const std::vector<double>& decay =
        decayCurve(burst.decayMs, out.size() > start ? out.size() - start : 0);
    for (std::size_t i = start; i < out.size(); ++i) {
        const double w = noise.white();
        double shaped = 0.0;
        if (filter) {
            shaped = filter->process(w);
        } else {
            shaped = 0.5 * (w - previous);
            previous = w;
        }
        out[i] += gain * burst.amplitude * decay[i - start] * shaped;
    }
}

} // namespace kivo::soundgen
