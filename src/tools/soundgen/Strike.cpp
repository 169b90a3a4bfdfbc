#include "Strike.h"

#include "Biquad.h"
#include "Finishing.h"

#include <numbers>

namespace kivo::soundgen {

Signal renderOneShot(const OneShot& sound, NoiseSource& noise) {
    Signal out(samplesFor(sound.durationMs), 0.0);
    for (const Strike& strike : sound.strikes) {
        const std::size_t start = samplesFor(strike.startMs);
        addModes(out, start, strike.modes, strike.gain, strike.frequencyScale, strike.glide);
        for (const NoiseBurst& burst : strike.noise) {
            addNoiseBurst(out, start, burst, strike.gain, noise);
        }
    }
    if (sound.lowPassHz > 0.0) {
        Biquad::lowPass(sound.lowPassHz, 0.707).processInPlace(out);
    }
    applyAttack(out, sound.attackMs);
    applyDrive(out, sound.drive);
    if (sound.topHz > 0.0) {
        // Two Butterworth sections: Q of 1 / (2 cos(pi/8)) and 1 / (2 cos(3 pi/8)).
        Biquad::lowPass(sound.topHz, 0.5412).processInPlace(out);
        Biquad::lowPass(sound.topHz, 1.3066).processInPlace(out);
    }
    removeDc(out);
    fadeOutTail(out);
    return out;
}

OneShot jittered(const OneShot& sound, NoiseSource& noise) {
    OneShot take = sound;
    for (Strike& strike : take.strikes) {
        if (strike.startMs > 0.0) {
            strike.startMs *= noise.uniform(0.85, 1.15);
        }
        for (Mode& mode : strike.modes) {
            mode.frequencyHz *= noise.uniform(0.96, 1.04);
            mode.amplitude *= noise.uniform(0.92, 1.08);
            mode.decayMs *= noise.uniform(0.90, 1.10);
            mode.phase = noise.uniform(0.0, std::numbers::pi / 2.0);
        }
    }
    return take;
}

} // namespace kivo::soundgen
