#include "core/audio/engine/PeakLimiter.h"

#include <algorithm>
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

void PeakLimiter::process(float* left, float* right, std::size_t frames) noexcept {
    if (reduction_ == 0.0F) {
        bool quiet = true;
        for (std::size_t i = 0; i < frames; ++i) {
            quiet &= std::fabs(left[i]) <= kCeiling;
            quiet &= std::fabs(right[i]) <= kCeiling;
        }
        if (quiet) {
            return;
        }
    }
    for (std::size_t i = 0; i < frames; ++i) {
        const bool finiteLeft = std::isfinite(left[i]);
        const bool finiteRight = std::isfinite(right[i]);
        const float l = finiteLeft ? left[i] : 0.0F;
        const float r = finiteRight ? right[i] : 0.0F;
        left[i] = l;
        right[i] = r;
        if (!finiteLeft && !finiteRight) {
            continue; // as the one-channel form: silence, and the gain does not move
        }
        const float magnitude = std::max(std::fabs(l), std::fabs(r));
        if (magnitude * (1.0F - reduction_) > kCeiling) {
            reduction_ = 1.0F - kCeiling / magnitude;
        }
        if (reduction_ != 0.0F) {
            const float gain = 1.0F - reduction_;
            const float yl = l * gain;
            const float yr = r * gain;
            left[i] = std::fabs(yl) > kCeiling ? std::copysign(kCeiling, l) : yl;
            right[i] = std::fabs(yr) > kCeiling ? std::copysign(kCeiling, r) : yr;
            reduction_ *= release_;
            if (reduction_ < kSnapToUnity) {
                reduction_ = 0.0F;
            }
        }
    }
}

} // namespace kivo
