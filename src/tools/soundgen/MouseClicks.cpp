// A mouse click as the microswitch leaf snapping (very high, very short) and, 0.4 ms later, the
// button shell it drives. Themes differ in shell size, damping and how much snap they let
// through.
#include "MouseClicks.h"

#include "AttackCheck.h"
#include "Levelling.h"
#include "Strike.h"
#include "VariantPicker.h"
#include "core/audio/library/SoundNames.h"

namespace kivo::soundgen {

namespace {

struct Theme {
    MouseTheme theme;
    std::vector<Mode> shell;
    double snapGain;
    double snapScale;
    double attackMs;
    double targetLufs;
    bool sharpEdge = false; // "Bright, sharp": the first strike rises within 0.7 ms
};

constexpr double kClickMs = 45.0;
constexpr double kDoubleGapMs = 95.0;
constexpr double kDrive = 1.3;

std::vector<Theme> themes() {
    return {
        {MouseTheme::standard, {{1700, 1.0, 2.5}, {2900, 0.5, 1.6}}, 0.6, 1.0, 0.2, -31.0},
        {MouseTheme::soft, {{1100, 1.0, 3.0}, {1900, 0.4, 1.8}}, 0.25, 0.7, 1.8, -31.0},
        {MouseTheme::mechanical,
         {{1500, 1.0, 3.0}, {2600, 0.6, 2.0}, {4100, 0.3, 1.2}},
         0.8,
         1.0,
         0.15,
         -31.0},
        {MouseTheme::premium,
         {{900, 1.0, 4.0}, {1600, 0.6, 2.5}, {2600, 0.3, 1.5}},
         0.45,
         0.85,
         0.3,
         -31.0},
        {MouseTheme::silent, {{3000, 0.3, 1.0}}, 0.5, 1.2, 0.2, -34.0},
        {MouseTheme::crisp, {{3200, 1.0, 1.6}, {5200, 0.6, 1.0}}, 0.9, 1.3, 0.1, -31.0, true},
        {MouseTheme::minimal, {{1400, 0.8, 1.8}}, 0.3, 0.8, 0.3, -34.0},
        {MouseTheme::modern, {{2000, 1.0, 2.0}}, 0.4, 1.0, 0.2, -31.0},
    };
}

std::vector<Strike> clickStrikes(const Theme& t, double startMs, double gain, double pitch,
                                 double shellScale) {
    Strike snap{startMs,
                gain * t.snapGain,
                t.snapScale * pitch,
                {{7500, 1.0, 0.7}, {12500, 0.6, 0.5}},
                {{NoiseShape::difference, 0.4, 0.25}},
                {}};
    Strike shell{startMs + 0.4, gain, pitch * shellScale, t.shell, {}, {}};
    return {snap, shell};
}

OneShot click(const Theme& t, double shellScale) {
    return {kClickMs, clickStrikes(t, 0.0, 1.0, 1.0, shellScale), t.attackMs, kDrive};
}

std::vector<float> finish(const Theme& t, const OneShot& sound, NoiseSource& noise) {
    return levelAndQuantise(renderOneShot(sound, noise), t.targetLufs, LoudnessMeasure::m400);
}

} // namespace

void renderMouseClicks(SampleList& out, Warnings& warnings) {
    for (const Theme& t : themes()) {
        const std::string key(sampleKey(t.theme));
        VariantRules rules;
        rules.extraCheck = attackWithin(2.8, t.sharpEdge ? std::optional(0.7) : std::nullopt);
        const auto takes = pickVariants(
            "mclick_" + key, 2,
            [&](NoiseSource& noise, int) {
                return finish(t, jittered(click(t, 1.0), noise), noise);
            },
            rules, warnings);
        out.push_back({"mclick_" + key + "_1", takes[0]});
        out.push_back({"mclick_" + key + "_2", takes[1]});

        // Double-click: the second press lands 95 ms later, a little weaker and higher.
        NoiseSource doubleNoise(seedFor(("mdouble_" + key).c_str(), 0));
        OneShot first = jittered(click(t, 1.0), doubleNoise);
        OneShot second =
            jittered(OneShot{kClickMs, clickStrikes(t, 0.0, 0.85, 1.02, 1.0), t.attackMs, kDrive},
                     doubleNoise);
        for (Strike& strike : second.strikes) {
            strike.startMs += kDoubleGapMs;
        }
        first.durationMs = kDoubleGapMs + kClickMs;
        first.strikes.insert(first.strikes.end(), second.strikes.begin(), second.strikes.end());
        out.push_back({"mdouble_" + key, finish(t, first, doubleNoise)});

        // Right-click: the same switch under a slightly larger, lower shell.
        NoiseSource rightNoise(seedFor(("mright_" + key).c_str(), 0));
        out.push_back(
            {"mright_" + key, finish(t, jittered(click(t, 0.9), rightNoise), rightNoise)});
    }
}

} // namespace kivo::soundgen
