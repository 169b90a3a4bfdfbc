#include "NoiseBurst.h"

#include "Biquad.h"

#include <cmath>
#include <optional>

namespace kivo::soundgen {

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
    for (std::size_t i = start; i < out.size(); ++i) {
        const double t = static_cast<double>(i - start) / kSampleRate;
        const double w = noise.white();
        double shaped = 0.0;
        if (filter) {
            shaped = filter->process(w);
        } else {
            shaped = 0.5 * (w - previous);
            previous = w;
        }
        out[i] += gain * burst.amplitude * std::exp(-t * 1000.0 / burst.decayMs) * shaped;
    }
}

} // namespace kivo::soundgen
