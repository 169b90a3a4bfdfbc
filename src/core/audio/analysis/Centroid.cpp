#include "core/audio/analysis/Centroid.h"

#include "core/audio/analysis/Fft.h"

#include <complex>

namespace kivo::analysis {

double spectralCentroid(std::span<const float> x, double sampleRate) {
    if (x.empty()) {
        return 0.0;
    }
    const std::size_t n = nextPowerOfTwo(x.size());
    const std::vector<Complex> bins = realSpectrum(x, n);
    double weighted = 0.0;
    double total = 0.0;
    for (std::size_t k = 0; k < bins.size(); ++k) {
        const double power = std::norm(bins[k]);
        weighted += power * static_cast<double>(k) * sampleRate / static_cast<double>(n);
        total += power;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

} // namespace kivo::analysis
