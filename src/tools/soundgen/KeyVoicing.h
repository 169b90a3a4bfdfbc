#pragma once

// The two keyboard profiles as the generator voices them: each key of a profile (its character),
// the resonances its body draws from, the switch's click and bottom-out, a big key's stabiliser,
// and how the key's release sounds. Shared by the presses and the releases, so a key's release
// comes from the same switch and rings in the same body as its press.

#include "Modes.h"
#include "NoiseBurst.h"
#include "core/audio/library/SoundNames.h"

#include <array>
#include <string>
#include <vector>

namespace kivo::soundgen {

struct PressTargets;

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

// One contact of an impact that bounces: the leaf or slider meets the housing more than once
// within a millisecond, so the strike's sound builds up over most of a millisecond (real presses
// rise from 10 to 90 % of their peak in 0.5-1.8 ms) rather than all at once.
struct Contact {
    double ms; // after the first contact
    double db; // re the strongest
};

// The key coming back up: the stem strikes the top of its housing (the main event), just after
// the leaf (crisp) or the slider (linear) lets go, softer and darker than the press.
struct ReleaseVoicing {
    NoiseBurst impact;
    // The top-out's contacts: the spring drives the stem up more slowly than a finger drives it
    // down, so the top-out builds up more slowly than the press's strike.
    std::vector<Contact> contacts;
    std::vector<Mode> modes; // the housing's short ring
    std::vector<NoiseBurst> noise;
    double leadMs; // the letting-go, this long before the top-out ...
    double leadDb; // ... and this much quieter
    double bodyDb; // how much of the press's body the release stirs
    double attackMs;
    double levelLu; // loudness re the key's press
};

struct Voicing {
    TypingProfile profile;
    NoiseBurst impact;             // the first event's broadband strike ...
    std::vector<Contact> contacts; // ... made of these contacts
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
    double topHz; // the way to the ear rolls the press off above this (OneShot::topHz)
    double targetLufs;
    const PressTargets* keyTargets;
    std::array<KeyCharacter, 5> keys;
    std::array<KeyCharacter, 2> bigKeys; // the two takes of space, enter and backspace
    ReleaseVoicing release;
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

std::vector<Voicing> voicings();
std::vector<KindShape> kinds();

double gainOf(double db);
std::vector<Mode> scaledDecay(std::vector<Mode> modes, double scale);
// The switch's noise at a key's pitch and decay. The air of the keycap's edge stays where it
// is and as long whatever the key, louder on a brighter key; a resonance keeps its power where
// it moves.
std::vector<NoiseBurst> scaledNoise(std::vector<NoiseBurst> noise, double scale, double decayScale);
// The body of one key: each resonance moved, sharpened or damped and weighted as that key's
// plate, keycap and case have it. Drawn from the key's own seed (`keyName`), so every attempt
// of the variant search, and the key's release, rings in the same body.
std::vector<NoiseBurst> bodyOf(const Voicing& p, const KindShape& k, const KeyCharacter& c,
                               const std::string& keyName);

} // namespace kivo::soundgen
