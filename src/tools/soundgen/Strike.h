#pragma once

// A one-shot sound as a few strikes (modes plus noise, each at its own moment) and the
// finishing chain, plus the seeded jitter that turns one recipe into distinct takes.

#include "Modes.h"
#include "NoiseBurst.h"
#include "NoiseSource.h"
#include "Signal.h"

#include <vector>

namespace kivo::soundgen {

struct Strike {
    double startMs = 0.0;
    double gain = 1.0;
    double frequencyScale = 1.0;
    std::vector<Mode> modes;
    std::vector<NoiseBurst> noise;
    Glide glide;
};

struct OneShot {
    double durationMs;
    std::vector<Strike> strikes;
    double attackMs;
    double drive;
    double lowPassHz = 0.0; // a gentle second-order roll-off of the sum; 0: none
    // The way to the ear: a fourth-order roll-off after the drive, so neither the strikes' top
    // nor what the drive adds reaches far above it (real recordings hold little above 12 kHz);
    // 0: none.
    double topHz = 0.0;
};

// The strikes summed (and rolled off), then attack, drive, the top's roll-off, DC blocker and
// tail fade. Not levelled.
Signal renderOneShot(const OneShot& sound, NoiseSource& noise);

// A take of `sound`: every mode's frequency within +-4 %, amplitude +-8 %, decay +-10 %, start
// phase 0..pi/2, and every later strike's start time +-15 %.
OneShot jittered(const OneShot& sound, NoiseSource& noise);

} // namespace kivo::soundgen
