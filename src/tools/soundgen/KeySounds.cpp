// A key press as real keyboards sound it: a first, loudest event (the switch's click on the
// crisp profile, the slider landing on the housing floor on the linear, subtle one), a second
// 6-16 ms later and 10-16 dB quieter (the keycap bottoming out, or rebounding onto the plate),
// and the plate and case ringing on from the press, decaying at their own pace with no gate.
// The five numbered takes are five different keys of one keyboard: each has its own brightness,
// ring pitch, travel time to the second event and level. Space, enter and backspace are bigger
// keys: lower, longer, and their stabiliser wire adds one to three rattles within 50 ms.
#include "KeySounds.h"

#include "AttackCheck.h"
#include "KeyTargets.h"
#include "Levelling.h"
#include "PressCheck.h"
#include "Strike.h"
#include "VariantPicker.h"
#include "core/audio/library/SoundNames.h"

#include <array>
#include <cmath>

namespace kivo::soundgen {

namespace {

using NS = NoiseShape;

// One key of the keyboard, as a variation of its profile's press.
struct KeyCharacter {
    double brightness; // scales the first event's modes and noise bands
    double ringPitch;  // scales the plate and case modes
    double gapMs;      // first to second event
    double secondDb;   // second event's gain re the first
    double clickDecay; // scales the first event's decay times (shorter: peakier)
    double levelLu;    // loudness offset from the profile's target
    double drive;      // tanh drive: rounds the peak of the peakiest keys under the limit
};

struct Voicing {
    TypingProfile profile;
    std::vector<Mode> firstModes;
    std::vector<NoiseBurst> firstNoise;
    std::vector<Mode> secondModes;
    std::vector<NoiseBurst> secondNoise;
    std::vector<Mode> ring; // plate and case, excited at the press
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
    double frequencyScale; // the first and second events
    double ringPitch;
    double ringDecay; // scales the ring's decay times
    double durationMs;
    std::vector<Rattle> rattles;
};

std::vector<Voicing> voicings() {
    return {
        // "Crisp, clean mechanical": a bright leaf click, then a firmer plastic bottom-out.
        {TypingProfile::modern,
         {{3500, 1.0, 1.0}, {5100, 0.6, 0.7}, {7200, 0.4, 0.5}},
         {{NS::bandPass, 1.0, 0.45, 5500, 1.2}, {NS::highPass, 1.1, 0.35, 9000}},
         {{2300, 1.0, 2.2}, {3500, 0.6, 1.6}, {5000, 0.3, 1.1}},
         {{NS::bandPass, 0.5, 0.7, 3200, 1.5}},
         {{2900, 0.035, 27.0}, {1300, 0.028, 30.0}, {4800, 0.012, 25.0}},
         {{3100, 1.0, 1.2}, {4600, 0.5, 0.8}},
         {{NS::bandPass, 0.6, 0.5, 2600, 2.5}},
         0.1,
         -31.0,
         &kModernKey,
         {{{1.00, 1.00, 9.0, -14.0, 1.3, -0.4, 1.2},
           {0.70, 1.12, 12.0, -18.0, 0.65, 0.95, 2.2},
           {1.02, 0.90, 7.0, -13.0, 2.4, -0.95, 1.2},
           {0.80, 1.22, 15.0, -18.0, 0.8, 0.95, 1.2},
           {1.06, 0.84, 10.0, -15.0, 3.0, -0.95, 1.2}}},
         {{{0.90, 1.00, 8.0, -13.0, 1.0, 0.0, 1.4}, {0.86, 1.06, 10.0, -15.0, 1.1, -0.4, 1.4}}}},
        // "Subtle, refined mechanical": a linear switch, a damped landing and a soft rebound.
        {TypingProfile::minimal,
         {{2400, 1.0, 1.6}, {3400, 0.55, 1.1}, {4800, 0.25, 0.7}},
         {{NS::bandPass, 0.7, 0.5, 3200, 1.0}, {NS::highPass, 1.6, 0.4, 8000}},
         {{1700, 1.0, 2.2}, {2500, 0.5, 1.6}},
         {{NS::bandPass, 0.4, 0.7, 2200, 1.2}},
         {{1900, 0.035, 24.0}, {1050, 0.032, 28.0}},
         {{2400, 1.0, 1.2}, {3600, 0.4, 0.8}},
         {{NS::bandPass, 0.5, 0.5, 2000, 2.5}},
         0.35,
         -34.0,
         &kMinimalKey,
         {{{1.00, 1.00, 8.0, -15.0, 1.0, 0.0, 1.2},
           {0.80, 1.14, 11.0, -19.0, 0.45, 0.9, 1.2},
           {1.08, 0.90, 6.5, -14.0, 1.5, -0.5, 1.1},
           {0.86, 1.24, 14.0, -18.0, 0.6, 0.4, 1.2},
           {0.96, 0.85, 9.5, -16.0, 2.6, -0.9, 1.1}}},
         {{{0.90, 1.00, 8.0, -14.0, 1.0, 0.0, 1.1}, {0.86, 1.06, 10.0, -16.0, 1.1, -0.4, 1.1}}}},
    };
}

std::vector<KindShape> kinds() {
    return {
        {KeySoundKind::key, 1.0, 1.0, 1.0, 96.0, {}},
        {KeySoundKind::space, 0.68, 0.70, 1.25, 170.0, {{10, -13}, {24, -16}, {38, -20}}},
        {KeySoundKind::enter, 0.82, 0.80, 1.20, 140.0, {{12, -14}, {28, -18}}},
        {KeySoundKind::back, 0.88, 0.85, 1.15, 130.0, {{14, -15}}},
    };
}

double gainOf(double db) {
    return std::pow(10.0, db / 20.0);
}

std::vector<NoiseBurst> scaledNoise(std::vector<NoiseBurst> noise, double scale,
                                    double decayScale) {
    for (NoiseBurst& n : noise) {
        // The air of the keycap's edge stays where it is whatever the key's pitch, and is
        // stronger on brighter keys.
        n.cutoffHz *= n.shape == NoiseShape::highPass ? 1.0 : scale;
        n.amplitude *= n.shape == NoiseShape::highPass ? scale : 1.0;
        n.decayMs *= decayScale;
    }
    return noise;
}

std::vector<Mode> scaledDecay(std::vector<Mode> modes, double scale) {
    for (Mode& m : modes) {
        m.decayMs *= scale;
    }
    return modes;
}

OneShot pressRecipe(const Voicing& p, const KindShape& k, const KeyCharacter& c) {
    OneShot sound{k.durationMs, {}, p.attackMs, c.drive};
    const double first = k.frequencyScale * c.brightness;
    sound.strikes.push_back({0.0,
                             1.0,
                             first,
                             scaledDecay(p.firstModes, c.clickDecay),
                             scaledNoise(p.firstNoise, first, c.clickDecay),
                             {}});
    // A brighter key's bottom-out is brighter too, if less so than its click.
    const double second = k.frequencyScale * std::sqrt(c.brightness);
    sound.strikes.push_back({c.gapMs,
                             gainOf(c.secondDb),
                             second,
                             p.secondModes,
                             scaledNoise(p.secondNoise, second, 1.0),
                             {}});
    sound.strikes.push_back(
        {0.0, 1.0, k.ringPitch * c.ringPitch, scaledDecay(p.ring, k.ringDecay), {}, {}});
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
            VariantRules rules;
            // Five ordinary takes are five different keys whose colour differs on purpose (the
            // pack test bounds the spread instead); the two takes of a big key are one key.
            rules.maxCentroidRatio = ordinary ? 100.0 : 1.10;
            rules.extraCheck = [=](const std::vector<float>& take) {
                return std::max(attack(take), press(take));
            };
            const std::string base =
                std::string(token(k.kind)) + "_" + std::string(sampleKey(p.profile));
            const auto takes = pickVariants(
                base, variantCount(k.kind),
                [&](NoiseSource& noise, int take) {
                    const auto t = static_cast<std::size_t>(take);
                    const KeyCharacter& c = ordinary ? p.keys[t] : p.bigKeys[t];
                    return levelAndQuantise(
                        renderOneShot(jittered(pressRecipe(p, k, c), noise), noise),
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
