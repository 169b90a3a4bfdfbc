#include "KeyVoicing.h"

#include "KeyTargets.h"
#include "NoiseSource.h"

#include <algorithm>
#include <cmath>

namespace kivo::soundgen {

namespace {
using NS = NoiseShape;
} // namespace

std::vector<Voicing> voicings() {
    return {
        // "Crisp, clean mechanical": a bright leaf click, then a firmer plastic bottom-out.
        {TypingProfile::modern,
         resonance(4500, 0.8, 1.2, 0.2),
         {{0.0, -24.0}, {0.22, -12.0}, {0.45, -3.0}, {0.62, 0.0}, {0.9, -8.0}},
         {{3500, 0.14, 1.0}, {5100, 0.09, 0.7}, {7200, 0.06, 0.5}},
         {resonance(4300, 5.0, 0.4, 1.0),
          resonance(2900, 4.0, 0.3, 0.9),
          resonance(1800, 3.0, 0.3, 1.2),
          {NS::highPass, 1.0, 0.35, 8500}},
         resonance(3000, 0.7, 0.8, 0.25),
         {{2300, 0.14, 2.2}, {3500, 0.085, 1.6}, {5000, 0.04, 1.1}},
         {resonance(2500, 4.0, 0.4, 1.8), resonance(1500, 3.0, 0.5, 2.2),
          resonance(900, 3.0, 0.35, 2.5)},
         // The lowest is the case on the desk: it rings longest.
         {{300, 3.0, 0.35},
          {650, 3.0, 0.35},
          {1100, 4.0, 0.6},
          {1700, 6.0, 0.6},
          {2600, 8.0, 0.6},
          {3900, 8.0, 0.55},
          {5300, 6.0, 0.45},
          {7200, 5.0, 0.3},
          {9500, 4.0, 0.15}},
         13.0,
         {{2900, 0.003, 15.0}, {4800, 0.0025, 18.0}},
         {{3100, 0.35, 1.2}, {4600, 0.18, 0.8}},
         {{NS::bandPass, 0.9, 0.5, 2600, 2.5}},
         0.1,
         10000.0,
         -31.0,
         &kModernKey,
         {{{1.00, 1.00, 9.0, -14.0, 1.3, -0.4, 1.2, 0.0, 4700, 21.0},
           {0.65, 0.80, 12.0, -18.0, 0.5, 0.95, 1.2, -4.0, 3500, 22.0},
           {1.00, 1.04, 7.0, -13.0, 3.0, -0.95, 1.2, 1.5, 4800, 20.0},
           {0.75, 0.88, 15.0, -18.0, 0.6, 0.95, 1.2, -3.0, 3800, 21.9},
           {1.00, 1.12, 10.0, -15.0, 4.0, -0.95, 1.2, 2.0, 4500, 19.0}}},
         {{{0.90, 1.00, 8.0, -13.0, 1.0, 0.0, 1.4, 0.0, 0, 0},
           {0.88, 1.06, 10.0, -15.0, 1.1, -0.4, 1.4, 0.0, 0, 0}}},
         // The leaf snaps back a few milliseconds before the stem tops out in its housing.
         {resonance(2600, 0.7, 0.9, 0.35),
          {{0.0, -18.0}, {0.5, -9.0}, {1.0, -3.0}, {1.4, 0.0}, {1.9, -6.0}},
          {{2400, 0.10, 1.5}, {3600, 0.05, 1.0}},
          {resonance(2000, 3.0, 0.35, 1.5), resonance(3200, 4.0, 0.3, 1.2)},
          2.5,
          -6.0,
          -4.0,
          1.5,
          -3.0}},
        // "Subtle, refined mechanical": a linear switch, a damped landing and a soft rebound.
        {TypingProfile::minimal,
         resonance(2800, 0.7, 0.9, 0.3),
         {{0.0, -24.0}, {0.35, -12.0}, {0.7, -4.0}, {0.95, 0.0}, {1.3, -8.0}},
         {{2400, 0.14, 1.6}, {3400, 0.08, 1.1}, {4800, 0.035, 0.7}},
         {resonance(2700, 4.0, 0.4, 1.6),
          resonance(1900, 3.0, 0.4, 1.4),
          {NS::highPass, 0.9, 0.3, 7500}},
         resonance(2200, 0.7, 0.7, 0.3),
         {{1700, 0.14, 2.2}, {2500, 0.07, 1.6}},
         {resonance(1800, 4.0, 0.4, 2.2), resonance(1200, 3.0, 0.4, 2.4)},
         {{280, 3.0, 0.25},
          {800, 3.0, 0.3},
          {1400, 6.0, 0.45},
          {2100, 8.0, 0.55},
          {3000, 8.0, 0.45},
          {4200, 6.0, 0.3},
          {6000, 5.0, 0.2},
          {8500, 4.0, 0.1}},
         12.0,
         {{1900, 0.002, 14.0}, {3300, 0.0015, 16.0}},
         {{2400, 0.35, 1.2}, {3600, 0.15, 0.8}},
         {{NS::bandPass, 0.8, 0.5, 2000, 2.5}},
         0.35,
         10000.0,
         -34.0,
         &kMinimalKey,
         {{{1.00, 1.00, 8.0, -15.0, 1.0, 0.0, 1.2, 0.0, 3300, 21.0},
           {0.72, 0.80, 11.0, -19.0, 0.4, 0.9, 1.2, -2.0, 2450, 22.0},
           {1.00, 1.12, 6.5, -14.0, 2.0, -0.5, 1.1, 1.0, 3200, 20.2},
           {0.80, 0.90, 14.0, -18.0, 0.5, 0.4, 1.2, -5.0, 2650, 21.8},
           {1.08, 1.04, 9.5, -16.0, 3.2, -0.9, 1.1, 5.0, 3400, 19.6}}},
         {{{0.98, 1.00, 8.0, -14.0, 1.0, 0.0, 1.1, 0.0, 0, 0},
           {0.94, 1.06, 10.0, -16.0, 1.1, -0.4, 1.1, 0.0, 0, 0}}},
         // The slider leaves the housing floor, then tops out, damped.
         {resonance(1900, 0.7, 0.8, 0.4),
          {{0.0, -18.0}, {0.55, -9.0}, {1.1, -3.0}, {1.6, 0.0}, {2.2, -6.0}},
          {{1700, 0.10, 1.8}, {2600, 0.04, 1.1}},
          {resonance(1400, 3.0, 0.35, 1.8), resonance(2300, 4.0, 0.3, 1.4)},
          2.5,
          -7.0,
          -3.0,
          1.8,
          -3.0}},
    };
}

std::vector<KindShape> kinds() {
    return {
        {KeySoundKind::key, 1.0, 1.0, 1.0, 96.0, {}},
        {KeySoundKind::space, 0.70, 0.76, 1.1, 170.0, {{10, -13}, {28, -17}}},
        {KeySoundKind::enter, 0.82, 0.80, 1.05, 140.0, {{12, -14}, {28, -18}}},
        {KeySoundKind::back, 0.80, 0.80, 1.0, 130.0, {{14, -15}}},
    };
}

double gainOf(double db) {
    return std::pow(10.0, db / 20.0);
}

std::vector<Mode> scaledDecay(std::vector<Mode> modes, double scale) {
    for (Mode& m : modes) {
        m.decayMs *= scale;
    }
    return modes;
}

std::vector<NoiseBurst> scaledNoise(std::vector<NoiseBurst> noise, double scale,
                                    double decayScale) {
    for (NoiseBurst& n : noise) {
        if (n.shape == NoiseShape::highPass) {
            n.amplitude *= scale * scale;
        } else {
            n.cutoffHz *= scale;
            n.amplitude /= std::sqrt(scale);
            n.decayMs *= decayScale;
        }
    }
    return noise;
}

namespace {
constexpr double kBodyLevel = 0.07;
} // namespace

std::vector<NoiseBurst> bodyOf(const Voicing& p, const KindShape& k, const KeyCharacter& c,
                               const std::string& keyName) {
    NoiseSource draw(seedFor((keyName + " body").c_str(), 0));
    std::vector<NoiseBurst> body;
    for (const BodyBand& b : p.body) {
        const double centre = b.centreHz * k.bodyPitch * c.bodyPitch * draw.uniform(0.88, 1.12);
        const double q = std::clamp(b.q * draw.uniform(0.7, 1.4), 3.0, 15.0);
        const double level = kBodyLevel * gainOf(c.bodyDb) * b.level * draw.uniform(0.6, 1.4);
        // High resonances lose their energy sooner, as in any struck plate or case, in proportion
        // to their frequency (a constant loss factor), so the body darkens as it rings: the
        // case's low resonance, three times as long as one at 2.5 kHz, is what is left last.
        const double damping = std::min(2.5, 2500.0 / centre);
        const double decay = p.bodyDecayMs * k.bodyDecay * damping * draw.uniform(0.8, 1.2);
        body.push_back(resonance(centre, q, level, decay));
    }
    return body;
}

} // namespace kivo::soundgen
