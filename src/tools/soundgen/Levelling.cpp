#include "Levelling.h"

#include "core/audio/analysis/Loudness.h"

#include <algorithm>
#include <cmath>

namespace kivo::soundgen {

namespace {

std::vector<float> quantise(const Signal& signal, double gain) {
    std::vector<float> out(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double step = std::clamp(std::round(signal[i] * gain * 32768.0), -32768.0, 32767.0);
        out[i] = static_cast<float>(step / 32768.0);
    }
    return out;
}

} // namespace

double loudnessOf(const std::vector<float>& samples, LoudnessMeasure measure) {
    return measure == LoudnessMeasure::m400 ? analysis::m400Loudness(samples, kSampleRate)
                                            : analysis::integratedLoudness(samples, kSampleRate);
}

std::vector<float> levelAndQuantise(const Signal& signal, double targetLufs,
                                    LoudnessMeasure measure) {
    // Measure at a working level first (a raw signal far below -70 LUFS would be gated out as
    // silence), then round and correct once for what the rounding moved.
    double peak = 0.0;
    for (double v : signal) {
        peak = std::max(peak, std::abs(v));
    }
    if (peak <= 0.0) {
        return quantise(signal, 0.0);
    }
    std::vector<float> working(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i) {
        working[i] = static_cast<float>(0.5 * signal[i] / peak);
    }
    const double measured = loudnessOf(working, measure);
    if (!std::isfinite(measured)) {
        return quantise(signal, 0.0);
    }
    double gain = 0.5 / peak * std::pow(10.0, (targetLufs - measured) / 20.0);
    const double rounded = loudnessOf(quantise(signal, gain), measure);
    if (std::isfinite(rounded)) {
        gain *= std::pow(10.0, (targetLufs - rounded) / 20.0);
    }
    return quantise(signal, gain);
}

} // namespace kivo::soundgen
