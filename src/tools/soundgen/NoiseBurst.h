#pragma once

// A burst of shaped noise with its own exponential decay: the scrape, snap or puff that rides
// on the modes of a strike.

#include "NoiseSource.h"
#include "Signal.h"

namespace kivo::soundgen {

enum class NoiseShape { difference, lowPass, highPass, bandPass };

struct NoiseBurst {
    NoiseShape shape;
    double amplitude;
    double decayMs;
    double cutoffHz = 0.0; // corner (low/high-pass) or centre (band-pass); unused for difference
    double q = 0.707;
};

// A resonance of `level` excited by decaying noise: a band-pass burst whose gain is set so that
// equal levels carry equal power whatever the band's width (white noise through a band-pass
// carries power in proportion to centre / Q).
NoiseBurst resonance(double centreHz, double q, double level, double decayMs);

// Adds gain * burst to `out` from `start` on; the noise comes from `noise`.
void addNoiseBurst(Signal& out, std::size_t start, const NoiseBurst& burst, double gain,
                   NoiseSource& noise);

} // namespace kivo::soundgen
