#pragma once

#include "core/model/Placement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kivo {

// Per-channel gains of one voice.
struct PanGains {
    float left = 1.0F;
    float right = 1.0F;
};

// Constant-power pan: with θ = (p + 1) · π/4, left = cos θ and right = sin θ, so left² + right²
// is 1 wherever the sound sits: hard left (−1) is 1 / 0, the middle 0.7071 / 0.7071 (−3 dB on
// each channel), hard right 0 / 1. Positions outside −1 … 1 are clamped, NaN is the middle.
// Pure arithmetic: callable on the render thread.
inline PanGains constantPowerPan(float position) noexcept {
    const float p = std::isnan(position) ? 0.0F : std::clamp(position, -1.0F, 1.0F);
    const double theta = (static_cast<double>(p) + 1.0) * (std::numbers::pi / 4.0);
    return {static_cast<float>(std::cos(theta)), static_cast<float>(std::sin(theta))};
}

// The gains `placement` has at `fraction` (0 … 1) of the sound's length.
inline PanGains placementGains(const Placement& placement, float fraction) noexcept {
    return constantPowerPan(placement.from + (placement.to - placement.from) * fraction);
}

} // namespace kivo
