#include "LoopSynthesis.h"

#include "core/audio/analysis/Fft.h"

#include <numbers>

namespace kivo::soundgen {

Signal synthesiseLoop(std::size_t length, const std::function<double(double)>& magnitude,
                      NoiseSource& noise) {
    std::vector<analysis::Complex> bins(length / 2 + 1);
    for (std::size_t k = 1; k < bins.size(); ++k) {
        const double hz = static_cast<double>(k) * kSampleRate / static_cast<double>(length);
        const double phase = noise.uniform(0.0, 2.0 * std::numbers::pi);
        bins[k] = std::polar(magnitude(hz), phase);
    }
    if (length % 2 == 0) {
        bins.back() = 0.0; // no energy at Nyquist
    }
    return analysis::realFromSpectrum(bins, length);
}

} // namespace kivo::soundgen
