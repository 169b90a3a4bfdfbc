// A drag: a light lift as it starts, a soft friction bed while the pointer moves (looped for as
// long as the drag lasts), a wooden landing on release.
#include "DragSounds.h"

#include "Levelling.h"
#include "LoopSynthesis.h"
#include "ScrollVoices.h"
#include "Strike.h"
#include "core/audio/analysis/Centroid.h"
#include "core/audio/analysis/Level.h"
#include "core/audio/library/SoundNames.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace kivo::soundgen {

namespace {

constexpr std::size_t kLoopSamples = 96000; // 2 s
constexpr double kLoopLufs = -36.0;

// Friction: pinkish (f^-1/2) noise between 60 Hz and 900 Hz with a faint grain near 3 kHz.
double frictionMagnitude(double hz) {
    const double lowPass = 1.0 / std::sqrt(1.0 + std::pow(hz / 900.0, 4.0));
    const double r = hz / 60.0;
    const double highPass = r * r / std::sqrt(1.0 + r * r * r * r);
    const double octavesFromGrain = std::log2(hz / 3000.0) / 0.35;
    const double grain =
        std::pow(10.0, -24.0 / 20.0) * std::exp(-0.5 * octavesFromGrain * octavesFromGrain);
    return (lowPass + grain) * highPass / std::sqrt(hz);
}

std::vector<float> renderLoop(Warnings& warnings) {
    std::vector<float> best;
    double bestExcess = 1e9;
    for (std::uint64_t attempt = 0; attempt < 64; ++attempt) {
        NoiseSource noise(seedFor(std::string(kDragLoopSample).c_str(), attempt));
        Signal loop = synthesiseLoop(kLoopSamples, frictionMagnitude, noise);
        // A 12 % swell, one whole cycle per loop, so the bed breathes without a seam.
        for (std::size_t i = 0; i < loop.size(); ++i) {
            loop[i] *= 1.0 + 0.12 * std::sin(2.0 * std::numbers::pi * static_cast<double>(i) /
                                             static_cast<double>(loop.size()));
        }
        std::vector<float> take = levelAndQuantise(loop, kLoopLufs, LoudnessMeasure::integrated);
        // Keep a take with no stray peaks (crest under 14 dB, 5 ms blocks within 8 dB) whose
        // last 50 ms have the colour of its first 50 ms (within 7 %), so the join is not heard
        // as a change of texture either.
        const std::span<const float> all(take);
        const double colour = analysis::spectralCentroid(all.last(2400), kSampleRate) /
                              analysis::spectralCentroid(all.first(2400), kSampleRate);
        const double excess = std::max({analysis::crestFactorDb(take) - 14.0,
                                        analysis::blockRmsSpreadDb(take, 240) - 8.0,
                                        100.0 * (std::abs(colour - 1.0) - 0.07)});
        if (excess < bestExcess) {
            bestExcess = excess;
            best = std::move(take);
        }
        if (excess <= 0.0) {
            break;
        }
    }
    if (bestExcess > 0.0) {
        warnings.emplace_back("drag_loop: no take met the steadiness rules");
    }
    return best;
}

} // namespace

void renderDragSounds(SampleList& out, Warnings& warnings) {
    // Lift: the rounded blip, its pitch rising from 0.9 into place, a little longer.
    OneShot lift = voiceRecipe(Voice::glu);
    lift.durationMs = 50.0;
    lift.strikes.front().glide = {0.9, 10.0};
    NoiseSource liftNoise(seedFor(std::string(kDragStartSample).c_str(), 0));
    out.push_back({std::string(kDragStartSample),
                   levelAndQuantise(renderOneShot(lift, liftNoise), -31.0, LoudnessMeasure::m400)});

    // Landing: the deep wooden klonk with room to ring out, 2 LU under the lift.
    OneShot landing = voiceRecipe(Voice::wub);
    landing.durationMs = 70.0;
    NoiseSource landingNoise(seedFor(std::string(kDragDropSample).c_str(), 0));
    out.push_back(
        {std::string(kDragDropSample),
         levelAndQuantise(renderOneShot(landing, landingNoise), -33.0, LoudnessMeasure::m400)});

    out.push_back({std::string(kDragLoopSample), renderLoop(warnings)});
}

} // namespace kivo::soundgen
