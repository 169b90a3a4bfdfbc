#pragma once

namespace kivo {

// How one sound is shaped beyond its category volume and gain: `level`, a linear factor the
// voice applies on top of the (clamped) gain — a sound pack's level and the Level the user set
// for it (0 … kMaxLevel; the safety limiter after the mix catches what reaches full scale).
struct Voicing {
    static constexpr float kMaxLevel = 16.0F; // +24 dB: a pack's +12 dB and the user's +12 dB
    float level = 1.0F;

    friend bool operator==(const Voicing&, const Voicing&) = default;
};

} // namespace kivo
