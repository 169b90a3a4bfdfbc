#include "core/audio/engine/PeakLimiter.h"

#include <cmath>

namespace kivo {

namespace {

constexpr float kSnapToUnity = 1e-6F;

} // namespace

PeakLimiter::PeakLimiter(double sampleRate)
    : release_(static_cast<float>(std::exp(-1.0 / (kReleaseSeconds * sampleRate)))) {}

void PeakLimiter::process(float* samples, std::size_t frames) noexcept {
    if (reduction_ == 0.0F) {
        // The common case: nothing loud, nothing to recover from. The scan vectorises; a NaN
        // fails the comparison and takes the full path below.
        bool quiet = true;
        for (std::size_t i = 0; i < frames; ++i) {
            quiet &= std::fabs(samples[i]) <= kCeiling;
        }
        if (quiet) {
            return;
        }
    }
    for (std::size_t i = 0; i < frames; ++i) {
        const float x = samples[i];
        if (!std::isfinite(x)) {
            samples[i] = 0.0F;
            continue;
        }
        const float magnitude = std::fabs(x);
        if (magnitude * (1.0F - reduction_) > kCeiling) {
            reduction_ = 1.0F - kCeiling / magnitude;
        }
        if (reduction_ != 0.0F) {
            const float y = x * (1.0F - reduction_);
            // The gain's rounding may leave a sample an ulp past the ceiling; it never goes out.
            samples[i] = std::fabs(y) > kCeiling ? std::copysign(kCeiling, x) : y;
            reduction_ *= release_;
            if (reduction_ < kSnapToUnity) {
                reduction_ = 0.0F;
            }
        }
    }
}

} // namespace kivo
