// A key press as real keyboards sound it. Each event is an impact: a sub-millisecond broadband
// burst (plastic striking plastic), which excites what it strikes. The first, loudest event is
// the switch (the crisp profile's click leaf, the linear profile's slider landing on the housing
// floor); the second, 6-16 ms later and 10-16 dB quieter, the keycap bottoming out or rebounding
// onto the plate. Both ring on in the body: plate, case, keycap, desk and room, far too many
// modes to hear one by one, so the body is decaying noise through a handful of moderate-Q
// resonances (Q 3-15) rather than a few sines, and it rings on at its own pace with no gate.
// The five numbered takes are five different keys of one keyboard: each has its own body (its
// own resonances, drawn once per key), brightness, travel time to the second event and level.
// Space, enter and backspace are bigger keys: lower, longer, and their stabiliser wire adds one
// to three rattles within 50 ms.
#include "KeySounds.h"

#include "AttackCheck.h"
#include "KeyTargets.h"
#include "Levelling.h"
#include "PressCheck.h"
#include "Strike.h"
#include "VariantPicker.h"
#include "core/audio/analysis/Loudness.h"
#include "core/audio/analysis/PressMeasures.h"
#include "core/audio/library/SoundNames.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kivo::soundgen {

namespace {

using NS = NoiseShape;

// One key of the keyboard, as a variation of its profile's press.
struct KeyCharacter {
    double brightness; // scales the switch's resonances
    double bodyPitch;  // scales the body's resonances
    double gapMs;      // first to second event
    double secondDb;   // second event's gain re the first
    double clickDecay; // scales the switch's decay times (shorter: peakier)
    double levelLu;    // loudness offset from the profile's target
    double drive;      // tanh drive: rounds the peak of the peakiest keys under the limit
    double bodyDb;     // how loud this key's body rings re its profile's
    // What the take search holds each ordinary key to, so the five keys differ as real ones do
    // (a noisy click's brightness and peak vary by chance from seed to seed): its 30 ms centroid
    // within 6 % and its envelope peak over its loudness within 0.75 dB.
    double centroidHz;
    double crestDb;
};

// One resonance of the body before a key draws its own: centre, Q and gain each vary by key.
struct BodyBand {
    double centreHz;
    double q;
    double level; // power-normalised (see resonance())
};

struct Voicing {
    TypingProfile profile;
    NoiseBurst impact;             // the first event's broadband strike
    std::vector<Mode> clickModes;  // what it sets ringing briefly: the leaf, the stem
    std::vector<NoiseBurst> click; // and the rough, noisy part of that ring
    NoiseBurst secondImpact;
    std::vector<Mode> bottomOutModes; // the keycap and plate at the bottom-out
    std::vector<NoiseBurst> bottomOut;
    std::vector<BodyBand> body;
    double bodyDecayMs;
    std::vector<Mode> ring; // the few modes that stand out of the body: plate, spring
    std::vector<Mode> wireModes;
    std::vector<NoiseBurst> wireNoise; // a stabiliser wire's rattle
    double attackMs;
    double targetLufs;
    const PressTargets* keyTargets;
    std::array<KeyCharacter, 5> keys;
    std::array<KeyCharacter, 2> bigKeys; // the two takes of space, enter and backspace
};

struct Rattle {
    double ms; // after the first event
    double db; // re the first event
};

struct KindShape {
    KeySoundKind kind;
    double frequencyScale; // the switch and the bottom-out
    double bodyPitch;
    double bodyDecay; // scales the body's decay
    double durationMs;
    std::vector<Rattle> rattles;
};

std::vector<Voicing> voicings() {
    return {
        // "Crisp, clean mechanical": a bright leaf click, then a firmer plastic bottom-out.
        {TypingProfile::modern,
         resonance(4500, 0.8, 1.2, 0.2),
         {{3500, 0.14, 1.0}, {5100, 0.09, 0.7}, {7200, 0.06, 0.5}},
         {resonance(4300, 5.0, 0.4, 1.0),
          resonance(2900, 4.0, 0.3, 0.9),
          resonance(1800, 3.0, 0.3, 1.2),
          {NS::highPass, 0.35, 0.35, 9000}},
         resonance(3000, 0.7, 0.8, 0.25),
         {{2300, 0.14, 2.2}, {3500, 0.085, 1.6}, {5000, 0.04, 1.1}},
         {resonance(2500, 4.0, 0.4, 1.8), resonance(1500, 3.0, 0.5, 2.2),
          resonance(900, 3.0, 0.35, 2.5)},
         {{650, 3.0, 0.35},
          {1100, 4.0, 0.6},
          {1700, 6.0, 0.6},
          {2600, 8.0, 0.6},
          {3900, 8.0, 0.55},
          {5300, 6.0, 0.45},
          {7200, 5.0, 0.3},
          {9500, 4.0, 0.15}},
         22.0,
         {{2900, 0.004, 22.0}, {4800, 0.003, 25.0}},
         {{3100, 0.35, 1.2}, {4600, 0.18, 0.8}},
         {{NS::bandPass, 0.9, 0.5, 2600, 2.5}},
         0.1,
         -31.0,
         &kModernKey,
         {{{1.00, 1.00, 9.0, -14.0, 1.3, -0.4, 1.2, 0.0, 4700, 21.0},
           {0.65, 0.80, 12.0, -18.0, 0.5, 0.95, 1.2, -4.0, 3500, 22.0},
           {1.00, 1.04, 7.0, -13.0, 3.0, -0.95, 1.2, 1.5, 4800, 20.0},
           {0.75, 0.88, 15.0, -18.0, 0.6, 0.95, 1.2, -4.5, 3800, 21.9},
           {1.00, 1.12, 10.0, -15.0, 4.0, -0.95, 1.2, 2.0, 4500, 19.0}}},
         {{{0.90, 1.00, 8.0, -13.0, 1.0, 0.0, 1.4, 0.0, 0, 0},
           {0.86, 1.06, 10.0, -15.0, 1.1, -0.4, 1.4, 0.0, 0, 0}}}},
        // "Subtle, refined mechanical": a linear switch, a damped landing and a soft rebound.
        {TypingProfile::minimal,
         resonance(2800, 0.7, 0.9, 0.3),
         {{2400, 0.14, 1.6}, {3400, 0.08, 1.1}, {4800, 0.035, 0.7}},
         {resonance(2700, 4.0, 0.4, 1.6),
          resonance(1900, 3.0, 0.4, 1.4),
          {NS::highPass, 0.3, 0.3, 8000}},
         resonance(2200, 0.7, 0.7, 0.3),
         {{1700, 0.14, 2.2}, {2500, 0.07, 1.6}},
         {resonance(1800, 4.0, 0.4, 2.2), resonance(1200, 3.0, 0.4, 2.4)},
         {{800, 4.0, 0.3},
          {1400, 6.0, 0.45},
          {2100, 8.0, 0.55},
          {3000, 8.0, 0.45},
          {4200, 6.0, 0.3},
          {6000, 5.0, 0.2},
          {8500, 4.0, 0.1}},
         20.0,
         {{1900, 0.004, 20.0}, {3300, 0.003, 22.0}},
         {{2400, 0.35, 1.2}, {3600, 0.15, 0.8}},
         {{NS::bandPass, 0.8, 0.5, 2000, 2.5}},
         0.35,
         -34.0,
         &kMinimalKey,
         {{{1.00, 1.00, 8.0, -15.0, 1.0, 0.0, 1.2, 0.0, 3300, 21.0},
           {0.72, 0.80, 11.0, -19.0, 0.4, 0.9, 1.2, -3.5, 2450, 22.0},
           {1.00, 1.12, 6.5, -14.0, 2.0, -0.5, 1.1, 1.0, 3200, 20.2},
           {0.80, 0.90, 14.0, -18.0, 0.5, 0.4, 1.2, -5.0, 2650, 21.8},
           {1.00, 1.22, 9.5, -16.0, 3.2, -0.9, 1.1, 2.0, 3400, 19.6}}},
         {{{0.90, 1.00, 8.0, -14.0, 1.0, 0.0, 1.1, 0.0, 0, 0},
           {0.86, 1.06, 10.0, -16.0, 1.1, -0.4, 1.1, 0.0, 0, 0}}}},
    };
}

std::vector<KindShape> kinds() {
    return {
        {KeySoundKind::key, 1.0, 1.0, 1.0, 96.0, {}},
        {KeySoundKind::space, 0.68, 0.70, 1.1, 170.0, {{10, -13}, {28, -17}}},
        {KeySoundKind::enter, 0.82, 0.80, 1.05, 140.0, {{12, -14}, {28, -18}}},
        {KeySoundKind::back, 0.88, 0.85, 1.0, 130.0, {{14, -15}}},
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

// The switch's noise at a key's pitch and decay. The air of the keycap's edge stays where it
// is and as long whatever the key, louder on a brighter key; a resonance keeps its power where
// it moves.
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

constexpr double kBodyLevel = 0.07;

// The body of one key: each resonance moved, sharpened or damped and weighted as that key's
// plate, keycap and case have it. Drawn from the key's own seed, so every attempt of the
// variant search renders the same key.
std::vector<NoiseBurst> bodyOf(const Voicing& p, const KindShape& k, const KeyCharacter& c,
                               const std::string& takeName) {
    NoiseSource draw(seedFor((takeName + " body").c_str(), 0));
    std::vector<NoiseBurst> body;
    for (const BodyBand& b : p.body) {
        const double centre = b.centreHz * k.bodyPitch * c.bodyPitch * draw.uniform(0.88, 1.12);
        const double q = std::clamp(b.q * draw.uniform(0.7, 1.4), 3.0, 15.0);
        const double level = kBodyLevel * gainOf(c.bodyDb) * b.level * draw.uniform(0.6, 1.4);
        // High resonances lose their energy sooner, as in any struck plate or case.
        const double damping = std::min(1.6, std::pow(2500.0 / centre, 0.9));
        const double decay = p.bodyDecayMs * k.bodyDecay * damping * draw.uniform(0.8, 1.2);
        body.push_back(resonance(centre, q, level, decay));
    }
    return body;
}

OneShot pressRecipe(const Voicing& p, const KindShape& k, const KeyCharacter& c,
                    const std::vector<NoiseBurst>& body) {
    OneShot sound{k.durationMs, {}, p.attackMs, c.drive};
    const double first = k.frequencyScale * c.brightness;
    std::vector<NoiseBurst> click = scaledNoise(p.click, first, c.clickDecay);
    // A key that strikes harder rings shorter: its impact too is shorter (and stays well under
    // a millisecond); a darker key's is darker.
    click.insert(click.begin(), scaledNoise({p.impact}, first, std::sqrt(c.clickDecay)).front());
    sound.strikes.push_back({0.0, 1.0, first, scaledDecay(p.clickModes, c.clickDecay), click, {}});
    // A brighter key's bottom-out is brighter too, if less so than its click.
    const double second = k.frequencyScale * std::sqrt(c.brightness);
    std::vector<NoiseBurst> bottom = scaledNoise(p.bottomOut, second, 1.0);
    bottom.insert(bottom.begin(), p.secondImpact);
    sound.strikes.push_back({c.gapMs, gainOf(c.secondDb), second, p.bottomOutModes, bottom, {}});
    sound.strikes.push_back({0.0, 1.0, k.bodyPitch * c.bodyPitch, p.ring, body, {}});
    for (const Rattle& r : k.rattles) {
        sound.strikes.push_back({r.ms,
                                 gainOf(r.db),
                                 k.frequencyScale,
                                 p.wireModes,
                                 scaledNoise(p.wireNoise, k.frequencyScale, 1.0),
                                 {}});
    }
    return sound;
}

// How far a take lies from its key's brightness and peak (0 or less: there).
double characterMiss(const std::vector<float>& take, const KeyCharacter& c) {
    const analysis::PressMeasures m = analysis::measurePress(take, kSampleRate);
    const double crest = m.peakDb - analysis::m400Loudness(take, kSampleRate);
    const double brightnessMiss =
        c.centroidHz > 0.0 ? std::abs(m.spectrum.centroidHz / c.centroidHz - 1.0) / 0.06 - 1.0
                           : -1.0;
    return std::max(brightnessMiss, std::abs(crest - c.crestDb) / 0.75 - 1.0);
}

} // namespace

void renderKeySounds(SampleList& out, Warnings& warnings) {
    for (const Voicing& p : voicings()) {
        for (const KindShape& k : kinds()) {
            const bool ordinary = k.kind == KeySoundKind::key;
            const PressTargets& targets = ordinary ? *p.keyTargets : kBigKey;
            const double maxBelow500 =
                k.kind == KeySoundKind::space ? kSpaceMaxBelow500 : targets.below500.high;
            const TakeCheck attack = attackWithin(
                2.8, p.profile == TypingProfile::modern ? std::optional(0.7) : std::nullopt);
            const TakeCheck press = pressWithin(targets, true, maxBelow500);
            const TakeCheck heard = heardWithin(heardRow(p.profile, k.kind).targets);
            VariantRules rules;
            // Five ordinary takes are five different keys whose colour differs on purpose (the
            // pack test bounds the spread instead); the two takes of a big key are one key.
            rules.maxCentroidRatio = ordinary ? 100.0 : 1.10;
            rules.extraCheck = [=](const std::vector<float>& take) {
                return std::max({attack(take), press(take), heard(take)});
            };
            if (ordinary) {
                rules.takeCheck = [&p](const std::vector<float>& take, int t) {
                    return characterMiss(take, p.keys[static_cast<std::size_t>(t)]);
                };
            }
            const std::string base =
                std::string(token(k.kind)) + "_" + std::string(sampleKey(p.profile));
            const auto takes = pickVariants(
                base, variantCount(k.kind),
                [&](NoiseSource& noise, int take) {
                    const auto t = static_cast<std::size_t>(take);
                    const KeyCharacter& c = ordinary ? p.keys[t] : p.bigKeys[t];
                    // A big key's two takes are one key: one body.
                    const std::string key = base + "_" + std::to_string(ordinary ? take + 1 : 1);
                    const auto body = bodyOf(p, k, c, key);
                    return levelAndQuantise(
                        renderOneShot(jittered(pressRecipe(p, k, c, body), noise), noise),
                        p.targetLufs + c.levelLu, LoudnessMeasure::m400);
                },
                rules, warnings);
            for (std::size_t v = 0; v < takes.size(); ++v) {
                out.push_back({base + "_" + std::to_string(v + 1), takes[v]});
            }
        }
    }
}

} // namespace kivo::soundgen
