#include "Modes.h"

#include <numbers>

namespace kivo::soundgen {

namespace {
constexpr double kOnsetSeconds = 0.0001;
} // namespace

void addModes(Signal& out, std::size_t start, const std::vector<Mode>& modes, double gain,
              double frequencyScale, const Glide& glide) {
    for (const Mode& mode : modes) {
        const double f = mode.frequencyHz * frequencyScale;
        if (f >= 0.45 * kSampleRate) {
            continue; // above what 48 kHz can carry cleanly
        }
        double phase = mode.phase;
        for (std::size_t i = start; i < out.size(); ++i) {
            const double t = static_cast<double>(i - start) / kSampleRate;
            // Without a glide the ratio is exactly 1, and the exponential need not be taken.
            const double ratio =
                glide.startRatio == 1.0
                    ? 1.0
                    : 1.0 + (glide.startRatio - 1.0) * std::exp(-t * 1000.0 / glide.decayMs);
            // 0.1 ms raised-cosine onset, so a mode that starts off its zero crossing does not
            // begin with a step.
            const double onset = t < kOnsetSeconds
                                     ? 0.5 * (1.0 - std::cos(std::numbers::pi * t / kOnsetSeconds))
                                     : 1.0;
            out[i] += gain * mode.amplitude * onset * std::exp(-t * 1000.0 / mode.decayMs) *
                      std::sin(phase);
            phase += 2.0 * std::numbers::pi * f * ratio / kSampleRate;
        }
    }
}

} // namespace kivo::soundgen
