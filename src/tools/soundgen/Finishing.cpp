#include "Finishing.h"

#include <algorithm>
#include <numbers>

namespace kivo::soundgen {

void applyAttack(Signal& signal, double ms) {
    const std::size_t n = std::min(samplesFor(ms), signal.size());
    for (std::size_t i = 0; i < n; ++i) {
        signal[i] *=
            0.5 *
            (1.0 - std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(n)));
    }
}

void applyDrive(Signal& signal, double drive) {
    double peak = 0.0;
    for (double v : signal) {
        peak = std::max(peak, std::abs(v));
    }
    if (peak <= 0.0) {
        return;
    }
    for (double& v : signal) {
        v = std::tanh(drive * v / peak);
    }
}

void removeDc(Signal& signal) {
    const double r = std::exp(-2.0 * std::numbers::pi * 20.0 / kSampleRate);
    double x1 = 0.0;
    double y1 = 0.0;
    for (double& v : signal) {
        const double y = v - x1 + r * y1;
        x1 = v;
        y1 = y;
        v = y;
    }
}

void fadeOutTail(Signal& signal) {
    const std::size_t silent = std::min(samplesFor(2.0), signal.size());
    const std::size_t fadeEnd = signal.size() - silent;
    const std::size_t fade = std::min(samplesFor(3.0), fadeEnd);
    const std::size_t fadeStart = fadeEnd - fade;
    for (std::size_t i = fadeStart; i < fadeEnd; ++i) {
        const double u = static_cast<double>(i - fadeStart + 1) / static_cast<double>(fade);
        signal[i] *= 0.5 * (1.0 + std::cos(std::numbers::pi * u));
    }
    std::fill(signal.begin() + static_cast<std::ptrdiff_t>(fadeEnd), signal.end(), 0.0);
}

} // namespace kivo::soundgen
