#pragma once

// Modal synthesis: a struck object rings as a sum of exponentially decaying sines, one per
// mode; short time constants on high modes make wood or plastic, long ones metal.

#include "Signal.h"

#include <vector>

namespace kivo::soundgen {

struct Mode {
    double frequencyHz;
    double amplitude;
    double decayMs;     // time constant of the exponential decay
    double phase = 0.0; // start phase in radians (0 starts at a zero crossing)
};

// A falling pitch at the strike: the frequency is multiplied by 1 + (startRatio - 1) e^(-t/tau),
// so a thunk can sag from 1.7 times its pitch into its resting pitch. startRatio 1 is no glide.
struct Glide {
    double startRatio = 1.0;
    double decayMs = 1.0;
};

// Adds gain * sum of the modes (frequencies times frequencyScale) to `out` from `start` on.
void addModes(Signal& out, std::size_t start, const std::vector<Mode>& modes, double gain,
              double frequencyScale, const Glide& glide = {});

} // namespace kivo::soundgen
