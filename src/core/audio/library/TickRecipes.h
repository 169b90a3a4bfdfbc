#pragma once

// The ten synthesised tick sounds that accompany haptic pulses, as fixed recipes: a few
// exponentially decaying sines, a burst of differenced noise, soft saturation and a final peak.

#include "core/settings/Choices.h"

#include <span>

namespace kivo {

struct TickPartial {
    double frequency; // Hz
    double amplitude; // linear weight
    double decay;     // seconds: the time constant of exp(-t / decay)
};

struct TickRecipe {
    double duration; // seconds
    std::span<const TickPartial> partials;
    double noiseAmount; // linear weight of the noise burst
    double noiseDecay;  // seconds: time constant of the noise envelope
    double drive;       // gain into tanh
    float peak;         // absolute peak of the finished buffer
};

// The recipe of one tick; static data, valid for the life of the process.
const TickRecipe& tickRecipe(HapticTickSound tick);

} // namespace kivo
