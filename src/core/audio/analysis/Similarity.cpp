#include "core/audio/analysis/Similarity.h"

#include "core/audio/analysis/Fft.h"

#include <algorithm>
#include <cmath>

namespace kivo::analysis {

double maxNormalisedCrossCorrelation(std::span<const float> a, std::span<const float> b) {
    double ea = 0.0;
    double eb = 0.0;
    for (float v : a) {
        ea += static_cast<double>(v) * v;
    }
    for (float v : b) {
        eb += static_cast<double>(v) * v;
    }
    if (ea <= 0.0 || eb <= 0.0) {
        return 0.0;
    }
    const std::size_t n = nextPowerOfTwo(a.size() + b.size());
    std::vector<Complex> fa(n), fb(n);
    for (std::size_t i = 0; i < a.size(); ++i) {
        fa[i] = a[i];
    }
    for (std::size_t i = 0; i < b.size(); ++i) {
        fb[i] = b[i];
    }
    fa = forwardDft(fa);
    fb = forwardDft(fb);
    for (std::size_t k = 0; k < n; ++k) {
        fa[k] = std::conj(fa[k]) * fb[k];
    }
    const std::vector<Complex> correlation = inverseDft(fa);
    double best = 0.0;
    for (const Complex& c : correlation) {
        best = std::max(best, std::abs(c.real()));
    }
    return best / std::sqrt(ea * eb);
}

} // namespace kivo::analysis
