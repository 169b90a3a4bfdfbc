// A key press as real keyboards sound it. Each event is an impact: sub-millisecond broadband
// bursts (plastic striking plastic), which excite what they strike. The first, loudest event is
// the switch (the crisp profile's click leaf, the linear profile's slider landing on the housing
// floor), and it bounces: a few contacts within a millisecond, so it builds up over most of a
// millisecond as a real strike does, and what it strikes rings from its strongest contact on.
// The second, 6-16 ms later and 10-16 dB quieter, is the keycap bottoming out or rebounding onto
// the plate. Both ring on in the body: plate, case, keycap, desk and room, far too many modes to
// hear one by one, so the body is decaying noise through a handful of moderate-Q resonances
// (Q 3-15) rather than a few sines, and it rings on at its own pace with no gate. The higher a
// resonance, the sooner it dies, and the case's low one on the desk rings longest: a press
// darkens as it fades, its colour moving over its life as a real press's does. All of it reaches
// the ear through a roll-off above 10 kHz (real recordings hold little above 12 kHz).
// The five numbered takes are five different keys of one keyboard: each has its own body (its
// own resonances, drawn once per key), brightness, travel time to the second event and level.
// Space, enter and backspace are bigger keys: lower, longer, and their stabiliser wire adds one
// or two rattles within 50 ms.
// Each press take has a release take, the same key coming back up: the leaf or slider letting
// go, then the stem topping out in its housing a few milliseconds later, darker and softer than
// the press and building up more slowly, ringing in the same body, less stirred.
#include "KeySounds.h"

#include "AttackCheck.h"
#include "KeyTargets.h"
#include "KeyVoicing.h"
#include "Levelling.h"
#include "PressCheck.h"
#include "ReleaseNames.h"
#include "Strike.h"
#include "VariantPicker.h"
#include "core/audio/analysis/Loudness.h"
#include "core/audio/analysis/PressMeasures.h"
#include "core/audio/library/SoundNames.h"

#include <algorithm>
#include <cmath>

namespace kivo::soundgen {

namespace {

// When the strongest of a bouncing impact's contacts lands: what the impact sets ringing starts
// ringing then.
double strongestContactMs(const std::vector<Contact>& contacts) {
    const auto strongest =
        std::max_element(contacts.begin(), contacts.end(),
                         [](const Contact& a, const Contact& b) { return a.db < b.db; });
    return strongest == contacts.end() ? 0.0 : strongest->ms;
}

OneShot pressRecipe(const Voicing& p, const KindShape& k, const KeyCharacter& c,
                    const std::vector<NoiseBurst>& body) {
    OneShot sound{k.durationMs, {}, p.attackMs, c.drive, 0.0, p.topHz};
    const double first = k.frequencyScale * c.brightness;
    // A key that strikes harder rings shorter: its impact too is shorter (and stays well under
    // a millisecond); a darker key's is darker.
    const NoiseBurst impact = scaledNoise({p.impact}, first, std::sqrt(c.clickDecay)).front();
    for (const Contact& contact : p.contacts) {
        sound.strikes.push_back({contact.ms, gainOf(contact.db), first, {}, {impact}, {}});
    }
    sound.strikes.push_back({strongestContactMs(p.contacts),
                             1.0,
                             first,
                             scaledDecay(p.clickModes, c.clickDecay),
                             scaledNoise(p.click, first, c.clickDecay),
                             {}});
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

OneShot releaseRecipe(const Voicing& p, const KindShape& k, const KeyCharacter& c,
                      std::vector<NoiseBurst> body) {
    const ReleaseVoicing& r = p.release;
    OneShot sound{k.durationMs, {}, r.attackMs, c.drive, 0.0, p.topHz};
    const double pitch = k.frequencyScale * c.brightness;
    // The letting-go: a faint, short tick a little higher than the top-out.
    sound.strikes.push_back({0.0,
                             gainOf(r.leadDb),
                             1.2 * pitch,
                             scaledDecay(r.modes, 0.6),
                             scaledNoise({r.impact}, 1.2 * pitch, 0.6),
                             {}});
    const NoiseBurst impact = scaledNoise({r.impact}, pitch, 1.0).front();
    for (const Contact& contact : r.contacts) {
        sound.strikes.push_back(
            {r.leadMs + contact.ms, gainOf(contact.db), pitch, {}, {impact}, {}});
    }
    sound.strikes.push_back({r.leadMs + strongestContactMs(r.contacts),
                             1.0,
                             pitch,
                             r.modes,
                             scaledNoise(r.noise, pitch, 1.0),
                             {}});
    for (NoiseBurst& b : body) {
        b.amplitude *= gainOf(r.bodyDb);
    }
    std::vector<Mode> ring = p.ring;
    for (Mode& m : ring) {
        m.amplitude *= gainOf(r.bodyDb);
    }
    sound.strikes.push_back({r.leadMs, 1.0, k.bodyPitch * c.bodyPitch, ring, body, {}});
    // A big key's wire settles back into its clips once.
    if (!k.rattles.empty()) {
        sound.strikes.push_back({r.leadMs + 0.5 * k.rattles.front().ms,
                                 gainOf(k.rattles.front().db - 3.0),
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

void renderKeySounds(SampleList& out, SampleList& releases, Warnings& warnings) {
    for (const Voicing& p : voicings()) {
        // The mean 30 ms centroid of the profile's ordinary keys, which come first: every big
        // key lies under it, with 3 % to spare.
        double keysCentroid = 0.0;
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
            rules.checks = {attack, press, heard};
            if (!ordinary) {
                const double under = 0.97 * keysCentroid;
                rules.checks.insert(rules.checks.begin() + 2, [under](
                                                                  const std::vector<float>& take) {
                    return (analysis::measurePress(take, kSampleRate).spectrum.centroidHz - under) /
                           1000.0;
                });
            }
            if (ordinary) {
                rules.takeCheck = [&p](const std::vector<float>& take, int t) {
                    return characterMiss(take, p.keys[static_cast<std::size_t>(t)]);
                };
            }
            const std::string base =
                std::string(token(k.kind)) + "_" + std::string(sampleKey(p.profile));
            const auto character = [&](int take) -> const KeyCharacter& {
                const auto t = static_cast<std::size_t>(take);
                return ordinary ? p.keys[t] : p.bigKeys[t];
            };
            // A big key's two takes are one key: one body.
            const auto bodyFor = [&](int take) {
                return bodyOf(p, k, character(take),
                              base + "_" + std::to_string(ordinary ? take + 1 : 1));
            };
            const auto takes = pickVariants(
                base, variantCount(k.kind),
                [&](NoiseSource& noise, int take) {
                    const KeyCharacter& c = character(take);
                    return levelAndQuantise(
                        renderOneShot(jittered(pressRecipe(p, k, c, bodyFor(take)), noise), noise),
                        p.targetLufs + c.levelLu, LoudnessMeasure::m400);
                },
                rules, warnings);
            std::vector<std::string> releaseNames;
            for (std::size_t v = 0; v < takes.size(); ++v) {
                out.push_back({base + "_" + std::to_string(v + 1), takes[v]});
                releaseNames.push_back(releaseSampleName(out.back().name));
            }
            if (ordinary) {
                for (const auto& take : takes) {
                    keysCentroid += analysis::measurePress(take, kSampleRate).spectrum.centroidHz /
                                    static_cast<double>(takes.size());
                }
            }

            // Each press take's release, held to the real releases' ranges beside that press.
            VariantRules releaseRules;
            releaseRules.maxCentroidRatio = rules.maxCentroidRatio;
            releaseRules.takeCheck = [&takes](const std::vector<float>& take, int t) {
                return releaseWithin(takes[static_cast<std::size_t>(t)])(take);
            };
            const auto released = pickVariants(
                releaseNames,
                [&](NoiseSource& noise, int take) {
                    const KeyCharacter& c = character(take);
                    return levelAndQuantise(
                        renderOneShot(jittered(releaseRecipe(p, k, c, bodyFor(take)), noise),
                                      noise),
                        p.targetLufs + c.levelLu + p.release.levelLu, LoudnessMeasure::m400);
                },
                releaseRules, warnings);
            for (std::size_t v = 0; v < released.size(); ++v) {
                releases.push_back({releaseNames[v], released[v]});
            }
        }
    }
}

} // namespace kivo::soundgen
