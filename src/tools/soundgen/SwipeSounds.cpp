// A swipe is air moving past the hand: noise through a band that follows the motion. Up rises
// two octaves with a brighter top, down falls two octaves with a darker one (listeners hear
// rising pitch as "up" reliably); right and left move through the middle octave only.
#include "SwipeSounds.h"

#include "Biquad.h"
#include "Finishing.h"
#include "Levelling.h"
#include "NoiseSource.h"
#include "StateVariableFilter.h"
#include "core/audio/analysis/Centroid.h"
#include "core/audio/library/SoundNames.h"

#include <cmath>
#include <numbers>
#include <span>

namespace kivo::soundgen {

namespace {

enum class Colour {
    plain,
    glassPartials, // three faint partials tracking the band
    centreTone,    // a sine at the band's centre
    secondBand,    // a second, narrower band 2.6 times higher
};

struct SwipeTheme {
    GestureTheme theme;
    double lowHz;
    double q;
    double durationMs;
    double riseFraction;
    Colour colour;
    double targetLufs;
};

constexpr SwipeTheme kThemes[] = {
    {GestureTheme::soft, 250, 1.2, 360, 0.45, Colour::plain, -27.0},
    {GestureTheme::air, 1200, 0.9, 340, 0.40, Colour::plain, -27.0},
    {GestureTheme::modern, 700, 2.0, 280, 0.35, Colour::plain, -27.0},
    {GestureTheme::glass, 2500, 3.0, 300, 0.30, Colour::glassPartials, -27.0},
    {GestureTheme::minimal, 900, 1.5, 140, 0.30, Colour::plain, -31.0},
    {GestureTheme::futuristic, 400, 6.0, 320, 0.35, Colour::centreTone, -27.0},
    {GestureTheme::macos, 600, 1.6, 240, 0.30, Colour::plain, -27.0},
    {GestureTheme::premium, 300, 1.3, 380, 0.40, Colour::secondBand, -27.0},
};

struct Path {
    double fromHz;
    double toHz;
    double topGain; // level of everything above 4 x lowHz, relative
};

Path pathFor(const SwipeTheme& t, GestureDirection d) {
    const double lo = t.lowHz;
    switch (d) {
    case GestureDirection::up:
        return {lo, 4.0 * lo, 1.35};
    case GestureDirection::down:
        return {4.0 * lo, lo, 0.75};
    case GestureDirection::right:
        return {lo * std::numbers::sqrt2, 2.0 * std::numbers::sqrt2 * lo, 1.0};
    case GestureDirection::left:
        return {2.0 * std::numbers::sqrt2 * lo, lo * std::numbers::sqrt2, 1.0};
    }
    return {lo, lo, 1.0};
}

Signal renderSwipe(const SwipeTheme& t, GestureDirection d, NoiseSource& noise) {
    const std::size_t total = samplesFor(t.durationMs);
    const std::size_t active = total - samplesFor(2.0);
    const Path path = pathFor(t, d);

    std::vector<double> centre(active);
    for (std::size_t i = 0; i < active; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(active);
        const double eased = 0.5 * (1.0 - std::cos(std::numbers::pi * u));
        centre[i] = path.fromHz * std::pow(path.toHz / path.fromHz, eased);
    }

    Signal band(total, 0.0);
    StateVariableFilter main(t.q);
    StateVariableFilter upper(t.q * 1.5);
    for (std::size_t i = 0; i < active; ++i) {
        const double w = noise.white();
        band[i] = main.bandPass(w, centre[i]);
        if (t.colour == Colour::secondBand) {
            band[i] += 0.5 * upper.bandPass(w, 2.6 * centre[i]);
        }
    }

    if (t.colour == Colour::glassPartials || t.colour == Colour::centreTone) {
        double power = 0.0;
        for (double v : band) {
            power += v * v;
        }
        const double level = std::sqrt(2.0 * power / static_cast<double>(active));
        struct Partial {
            double ratio, gain;
        };
        const std::vector<Partial> partials =
            t.colour == Colour::glassPartials
                ? std::vector<Partial>{{1.0, 0.35}, {1.4, 0.22}, {1.8, 0.14}}
                : std::vector<Partial>{{1.0, 0.6}};
        for (const Partial& p : partials) {
            double phase = noise.uniform(0.0, 2.0 * std::numbers::pi);
            for (std::size_t i = 0; i < active; ++i) {
                band[i] += p.gain * level * std::sin(phase);
                phase += 2.0 * std::numbers::pi * p.ratio * centre[i] / kSampleRate;
            }
        }
    }

    if (path.topGain != 1.0) {
        Biquad top = Biquad::highPass(4.0 * t.lowHz, 0.707);
        for (double& v : band) {
            v += (path.topGain - 1.0) * top.process(v);
        }
    }
    removeDc(band);

    // sin^2 swell over the first riseFraction, cos^2 fade over the rest, then silence.
    const double rise = t.riseFraction * static_cast<double>(active);
    for (std::size_t i = 0; i < total; ++i) {
        const double x = static_cast<double>(i);
        double env = 0.0;
        if (i < active) {
            env = x < rise ? std::pow(std::sin(0.5 * std::numbers::pi * x / rise), 2.0)
                           : std::pow(std::cos(0.5 * std::numbers::pi * (x - rise) /
                                               (static_cast<double>(active) - rise)),
                                      2.0);
        }
        band[i] *= env;
    }
    return band;
}

// How far the band's colour moves: centroid of the last third over that of the first. The
// noise of one seed can blur a short sweep, so seeds are tried until the move is clear.
double directionRatio(const std::vector<float>& x) {
    const std::span<const float> all(x);
    const std::size_t third = all.size() / 3;
    return analysis::spectralCentroid(all.last(third), kSampleRate) /
           analysis::spectralCentroid(all.first(third), kSampleRate);
}

struct RatioWindow {
    double low, high;
};

RatioWindow wantedRatio(GestureDirection d) {
    switch (d) {
    case GestureDirection::up:
        return {1.85, 100.0};
    case GestureDirection::right:
        return {1.32, 1.62};
    case GestureDirection::left:
        return {0.64, 0.78};
    case GestureDirection::down:
        return {0.0, 0.56};
    }
    return {0.0, 100.0};
}

} // namespace

void renderSwipeSounds(SampleList& out, Warnings& warnings) {
    for (const SwipeTheme& t : kThemes) {
        for (GestureDirection d : allCases<GestureDirection>()) {
            const std::string name(sampleName(t.theme, d));
            const RatioWindow wanted = wantedRatio(d);
            std::vector<float> best;
            double bestMiss = 1e9;
            for (std::uint64_t attempt = 0; attempt < 64 && bestMiss > 0.0; ++attempt) {
                NoiseSource noise(seedFor(name.c_str(), attempt));
                std::vector<float> take =
                    levelAndQuantise(renderSwipe(t, d, noise), t.targetLufs, LoudnessMeasure::m400);
                const double r = directionRatio(take);
                const double miss = std::max(wanted.low - r, r - wanted.high);
                if (miss < bestMiss) {
                    bestMiss = miss;
                    best = std::move(take);
                }
            }
            if (bestMiss > 0.0) {
                warnings.push_back(name + ": no take moved clearly in its direction");
            }
            out.push_back({name, std::move(best)});
        }
    }
}

} // namespace kivo::soundgen
