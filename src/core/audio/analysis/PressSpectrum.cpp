#include "core/audio/analysis/Fft.h"
#include "core/audio/analysis/PressMeasures.h"

#include <complex>

namespace kivo::analysis {

namespace {
constexpr std::size_t kPoints = 8192;
} // namespace

PressSpectrum pressSpectrum(std::span<const double> x, std::size_t start, std::size_t count,
                            double sampleRate) {
    std::vector<float> frame(std::min(count, kPoints), 0.0F);
    for (std::size_t i = 0; i < frame.size() && start + i < x.size(); ++i) {
        frame[i] = static_cast<float>(x[start + i]);
    }
    const std::vector<Complex> bins = realSpectrum(frame, kPoints);
    std::vector<double> power(bins.size());
    double total = 0.0;
    double weighted = 0.0;
    PressSpectrum out;
    const double binHz = sampleRate / static_cast<double>(kPoints);
    for (std::size_t k = 0; k < bins.size(); ++k) {
        const double p = std::norm(bins[k]);
        const double f = static_cast<double>(k) * binHz;
        power[k] = p;
        total += p;
        weighted += p * f;
        if (f < 500.0) {
            out.below500 += p;
        } else if (f < 2000.0) {
            out.from500To2k += p;
        } else if (f < 8000.0) {
            out.from2kTo8k += p;
        } else {
            out.above8k += p;
        }
    }
    if (total <= 0.0) {
        return {};
    }
    out.centroidHz = weighted / total;
    out.below500 /= total;
    out.from500To2k /= total;
    out.from2kTo8k /= total;
    out.above8k /= total;
    double running = 0.0;
    for (std::size_t k = 0; k < power.size(); ++k) {
        running += power[k];
        if (running >= 0.85 * total) {
            out.rolloffHz = static_cast<double>(k) * binHz;
            break;
        }
    }
    return out;
}

} // namespace kivo::analysis
