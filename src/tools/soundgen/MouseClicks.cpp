// A mouse click as the microswitch leaf snapping and, 0.4 ms later, the button shell it drives.
// The snap is an impact: a sub-millisecond broadband burst with the leaf's own very high, very
// short ring. The shell is a small plastic body: decaying noise through its resonances, with
// the strongest of them standing out a little as a tone. Themes differ in shell size, damping
// and how much snap they let through.
#include "MouseClicks.h"

#include "AttackCheck.h"
#include "Levelling.h"
#include "PressCheck.h"
#include "Strike.h"
#include "VariantPicker.h"
#include "core/audio/analysis/Centroid.h"
#include "core/audio/library/SoundNames.h"

#include <algorithm>

namespace kivo::soundgen {

namespace {

struct Theme {
    MouseTheme theme;
    std::vector<Mode> shell;
    double snapGain;
    double snapScale;
    double attackMs;
    double targetLufs;
    double lowPassHz;       // how much of the snap's top the button's damping lets through
    bool sharpEdge = false; // "Bright, sharp": the first strike rises within 0.7 ms
    // The undamped themes' top, rolled off on the way to the ear (OneShot::topHz): their snap
    // and what the drive adds to it would otherwise reach 24 kHz, where real clicks hold little.
    double topHz = 0.0;
};

constexpr double kClickMs = 45.0;
constexpr double kDoubleGapMs = 95.0;
constexpr double kDrive = 1.3;

std::vector<Theme> themes() {
    return {
        {MouseTheme::standard, {{1700, 1.0, 2.5}, {2900, 0.5, 1.6}}, 0.6, 1.0, 0.2, -31.0, 12000},
        {MouseTheme::soft, {{1100, 1.0, 3.0}, {1900, 0.4, 1.8}}, 0.25, 0.7, 1.8, -31.0, 6500},
        {MouseTheme::mechanical,
         {{1500, 1.0, 3.0}, {2600, 0.6, 2.0}, {4100, 0.3, 1.2}},
         0.8,
         1.0,
         0.15,
         -31.0,
         14000},
        {MouseTheme::premium,
         {{900, 1.0, 4.0}, {1600, 0.6, 2.5}, {2600, 0.3, 1.5}},
         0.45,
         0.85,
         0.3,
         -31.0,
         7000},
        {MouseTheme::silent, {{3000, 0.3, 1.0}}, 0.5, 1.2, 0.2, -34.0, 0, false, 13000},
        {MouseTheme::crisp,
         {{3200, 1.0, 1.6}, {5200, 0.6, 1.0}},
         0.9,
         1.3,
         0.1,
         -31.0,
         0,
         true,
         13000},
        {MouseTheme::minimal, {{1400, 0.8, 1.8}}, 0.3, 0.8, 0.3, -34.0, 8000},
        {MouseTheme::modern, {{2000, 1.0, 2.0}}, 0.4, 1.0, 0.2, -31.0, 12000},
    };
}

// The shell's resonances are heard mostly as noise, each rings on a little as a tone.
constexpr double kShellNoise = 3.4; // resonance level per unit of mode amplitude
constexpr double kShellTone = 0.2;

std::vector<Strike> clickStrikes(const Theme& t, double startMs, double gain, double pitch,
                                 double shellScale, double snapGain) {
    const double snapScale = t.snapScale * pitch;
    Strike snap{startMs,
                gain * snapGain * t.snapGain,
                snapScale,
                {{7500, 0.5, 0.7}, {12500, 0.3, 0.5}},
                {resonance(std::min(6000.0 * snapScale, 16000.0), 0.8, 4.0, 0.15),
                 {NoiseShape::difference, 0.4, 0.25}},
                {}};
    std::vector<NoiseBurst> body;
    std::vector<Mode> tones;
    for (const Mode& m : t.shell) {
        const double hz = m.frequencyHz * pitch * shellScale;
        body.push_back(resonance(hz, 4.0, kShellNoise * m.amplitude, 1.2 * m.decayMs));
        tones.push_back({m.frequencyHz, kShellTone * m.amplitude, m.decayMs});
    }
    Strike shell{startMs + 0.4, gain, pitch * shellScale, tones, body, {}};
    return {snap, shell};
}

OneShot click(const Theme& t, double shellScale, double snapGain) {
    return {kClickMs,    clickStrikes(t, 0.0, 1.0, 1.0, shellScale, snapGain),
            t.attackMs,  kDrive,
            t.lowPassHz, t.topHz};
}

std::vector<float> finish(const Theme& t, const OneShot& sound, NoiseSource& noise) {
    return levelAndQuantise(renderOneShot(sound, noise), t.targetLufs, LoudnessMeasure::m400);
}

} // namespace

void renderMouseClicks(SampleList& out, Warnings& warnings) {
    for (const Theme& t : themes()) {
        const std::string key(sampleKey(t.theme));
        VariantRules rules;
        const TakeCheck attack = attackWithin(2.8, t.sharpEdge ? std::optional(0.7) : std::nullopt);
        const TakeCheck heard = clickHeardWithin();
        rules.checks = {attack, heard};
        const auto takes = pickVariants(
            "mclick_" + key, 2,
            [&](NoiseSource& noise, int) {
                return finish(t, jittered(click(t, 1.0, 1.0), noise), noise);
            },
            rules, warnings);
        out.push_back({"mclick_" + key + "_1", takes[0]});
        out.push_back({"mclick_" + key + "_2", takes[1]});

        // Double-click: the second press lands 95 ms later, a little weaker and higher.
        const auto doubleClick = pickVariants(
            "mdouble_" + key, 1,
            [&](NoiseSource& noise, int) {
                OneShot first = jittered(click(t, 1.0, 1.0), noise);
                OneShot second =
                    jittered(OneShot{kClickMs, clickStrikes(t, 0.0, 0.85, 1.02, 1.0, 1.0),
                                     t.attackMs, kDrive, t.lowPassHz, t.topHz},
                             noise);
                for (Strike& strike : second.strikes) {
                    strike.startMs += kDoubleGapMs;
                }
                first.durationMs = kDoubleGapMs + kClickMs;
                first.strikes.insert(first.strikes.end(), second.strikes.begin(),
                                     second.strikes.end());
                return finish(t, first, noise);
            },
            rules, warnings);
        out.push_back({"mdouble_" + key, doubleClick[0]});

        // Right-click: the same switch under a slightly larger, lower shell, which also takes
        // a little of the snap's edge. Its noise must not make it the brighter of the two.
        const double clicksCentroid = 0.5 * (analysis::spectralCentroid(takes[0], kSampleRate) +
                                             analysis::spectralCentroid(takes[1], kSampleRate));
        VariantRules rightRules = rules;
        rightRules.checks = {attack,
                             [=](const std::vector<float>& take) {
                                 return 20.0 * (analysis::spectralCentroid(take, kSampleRate) /
                                                    (0.95 * clicksCentroid) -
                                                1.0);
                             },
                             heard};
        const auto right = pickVariants(
            "mright_" + key, 1,
            [&](NoiseSource& noise, int) {
                return finish(t, jittered(click(t, 0.9, 0.8), noise), noise);
            },
            rightRules, warnings);
        out.push_back({"mright_" + key, right[0]});
    }
}

} // namespace kivo::soundgen
