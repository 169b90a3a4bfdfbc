// A key press as two stages: the switch leaf snapping in travel (clicky, crisp profile only)
// and the keycap bottoming out about 2 ms later, radiated by a low case resonance. Larger keys
// are lower and longer, and their stabiliser adds a second, weaker hit.
#include "KeySounds.h"

#include "AttackCheck.h"
#include "Levelling.h"
#include "Strike.h"
#include "VariantPicker.h"
#include "core/settings/Catalog.h"

#include <optional>

namespace kivo::soundgen {

namespace {

using NS = NoiseShape;

struct Profile {
    TypingProfile profile;
    std::optional<Strike> leaf; // the click in travel, at t = 0
    double bottomOutMs;         // when the bottom-out strike lands
    std::vector<Mode> bottomOut;
    Mode caseResonance;
    NoiseBurst bottomNoise;
    std::optional<Mode> springPing;
    double attackMs;
    double drive;
    double targetLufs;
};

struct KindShape {
    KeySoundKind kind;
    double frequencyScale;
    double durationMs;
    double stabiliserMs; // after the bottom-out; 0 for none
    double caseGain;
};

std::vector<Profile> profiles() {
    return {
        // "Crisp, clean mechanical": a bright leaf click, then a firm plastic bottom-out.
        {TypingProfile::modern,
         Strike{
             0.0, 1.0, 1.0, {{5200, 0.5, 0.8}, {7400, 0.3, 0.6}}, {{NS::highPass, 0.3, 0.4, 4000}}},
         2.0,
         {{2100, 1.0, 3.0}, {3400, 0.6, 2.0}, {5000, 0.35, 1.5}},
         {420, 0.3, 6.0},
         {NS::bandPass, 0.35, 0.8, 3000, 1.5},
         Mode{4800, 0.03, 25.0},
         0.1,
         1.5,
         -31.0},
        // "Subtle, refined mechanical": a linear switch, one damped, lower bottom-out.
        {TypingProfile::minimal,
         std::nullopt,
         0.0,
         {{1100, 1.0, 3.0}, {1900, 0.5, 2.0}, {2900, 0.25, 1.2}},
         {300, 0.45, 8.0},
         {NS::lowPass, 0.3, 1.0, 2500},
         std::nullopt,
         0.5,
         1.2,
         -34.0},
    };
}

constexpr KindShape kKinds[] = {
    {KeySoundKind::key, 1.0, 80.0, 0.0, 1.0},
    {KeySoundKind::space, 0.72, 120.0, 4.0, 1.6},
    {KeySoundKind::enter, 0.85, 100.0, 2.5, 1.0},
    {KeySoundKind::back, 0.9, 90.0, 2.0, 1.0},
};

OneShot keyRecipe(const Profile& p, const KindShape& k) {
    OneShot sound{k.durationMs, {}, p.attackMs, p.drive};
    if (p.leaf) {
        Strike leaf = *p.leaf;
        // The spring rings once, at its own pitch, whatever the key's size.
        if (p.springPing) {
            leaf.modes.push_back(*p.springPing);
        }
        sound.strikes.push_back(leaf);
    }
    Strike bottom{p.bottomOutMs, 1.0, k.frequencyScale, p.bottomOut, {p.bottomNoise}, {}};
    Mode body = p.caseResonance;
    body.amplitude *= k.caseGain;
    bottom.modes.push_back(body);
    sound.strikes.push_back(bottom);
    if (k.stabiliserMs > 0.0) {
        Strike rattle = bottom;
        rattle.startMs = p.bottomOutMs + k.stabiliserMs;
        rattle.gain = 0.45;
        rattle.frequencyScale = k.frequencyScale * 0.93;
        sound.strikes.push_back(rattle);
    }
    return sound;
}

} // namespace

void renderKeySounds(SampleList& out, Warnings& warnings) {
    for (const Profile& p : profiles()) {
        for (const KindShape& k : kKinds) {
            const OneShot recipe = keyRecipe(p, k);
            VariantRules rules;
            rules.extraCheck = attackWithin(2.8, p.leaf ? std::optional(0.7) : std::nullopt);
            const std::string base =
                std::string(token(k.kind)) + "_" + std::string(sampleKey(p.profile));
            const auto takes = pickVariants(
                base, variantCount(k.kind),
                [&](NoiseSource& noise) {
                    return levelAndQuantise(renderOneShot(jittered(recipe, noise), noise),
                                            p.targetLufs, LoudnessMeasure::m400);
                },
                rules, warnings);
            for (std::size_t v = 0; v < takes.size(); ++v) {
                out.push_back({base + "_" + std::to_string(v + 1), takes[v]});
            }
        }
    }
}

} // namespace kivo::soundgen
