#pragma once

namespace kivo {

// How one sound is shaped beyond its category volume and gain: `level`, a linear factor the
// voice applies on top of the (clamped) gain — a sound pack's level, the Level the user set
// for it and the key's variation (0 … kMaxLevel; the safety limiter after the mix catches what
// reaches full scale); `rate`, the playback speed (varispeed: 1.02 is 2 % faster, about a
// third of a semitone higher), which the player holds to PlayerNode's range.
struct Voicing {
    static constexpr float kMaxLevel = 16.0F; // +24 dB: a pack's +12 dB and the user's +12 dB
    float level = 1.0F;
    float rate = 1.0F;

    friend bool operator==(const Voicing&, const Voicing&) = default;
};

} // namespace kivo
