// Guards the five measures that tell a synthesised press from a recorded one against signals
// whose answers are known: a tonal5 or flux that read a pure ring as noise, a noise-to-tone
// ratio that missed a partial, a flatness that read a tone as broadband or a cepstral spread
// that followed the level instead of the colour would each pass a sample-like key as real.
#include "core/audio/analysis/Fft.h"
#include "core/audio/analysis/ListenerMeasures.h"
#include "core/util/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace kivo::analysis {
namespace {

constexpr double kRate = 48000.0;

std::size_t at(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * kRate));
}

std::vector<float> decayingSine(double lead, double hz, double tau, double seconds) {
    std::vector<float> x(at(lead + seconds), 0.0F);
    for (std::size_t i = at(lead); i < x.size(); ++i) {
        const double t = static_cast<double>(i - at(lead)) / kRate;
        x[i] = static_cast<float>(0.5 * std::exp(-t / tau) *
                                  std::sin(2.0 * std::numbers::pi * hz * t));
    }
    return x;
}

std::vector<float> whiteNoise(double seconds, double amplitude, std::uint64_t seed) {
    Random random(seed);
    std::vector<float> x(at(seconds));
    for (float& v : x) {
        v = static_cast<float>(amplitude * random.uniformFloat(-1.0F, 1.0F));
    }
    return x;
}

struct Band {
    double lowHz;
    double highHz;
    double gain; // amplitude
};

// Noise with a flat spectrum in each band at its gain and nothing elsewhere, 8192 samples.
std::vector<double> bandNoise(std::initializer_list<Band> bands, std::uint64_t seed) {
    const std::size_t n = 8192;
    Random random(seed);
    std::vector<Complex> bins(n / 2 + 1);
    for (std::size_t k = 0; k < bins.size(); ++k) {
        const double f = static_cast<double>(k) * kRate / static_cast<double>(n);
        const double phase = 2.0 * std::numbers::pi * random.uniformFloat(0.0F, 1.0F);
        for (const Band& b : bands) {
            if (f >= b.lowHz && f < b.highHz) {
                bins[k] = std::polar(b.gain, phase);
            }
        }
    }
    return realFromSpectrum(bins, n);
}

// `first` for 45 ms, then `then`, 150 ms in all.
std::vector<float> switchAt45ms(const std::vector<double>& first, const std::vector<double>& then) {
    std::vector<float> x(at(0.150));
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<float>(10.0 * (i < at(0.046) ? first[i] : then[i]));
    }
    return x;
}

struct Case {
    std::string name;
    std::vector<float> signal;
    TailWindow tail = kKeyTail;
    // Expected figure and tolerance; none is not checked.
    std::optional<double> tonal5, noiseToToneDb, flux, flatnessDb;
    double tonal5Tolerance = 0.02, ntrTolerance = 1.0, fluxTolerance = 0.01, flatTolerance = 0.3;
    std::optional<double> maxTonal5, maxNoiseToToneDb, minNoiseToToneDb, maxFlux, maxFlatnessDb;
    std::optional<double> maxMfcc2Sd, minMfcc2Sd;
};

std::vector<Case> cases() {
    std::vector<Case> out;
    {
        // One sine's main lobe holds 0.61 of its power in the best 21 Hz; the next picks find
        // only side lobes. Its frames never change, its partial holds nearly all the power, and
        // its spectrum is anything but flat. The 20 ms of silence before it must not count.
        Case c;
        c.name = "2.9 kHz sine, tau 27 ms";
        c.signal = decayingSine(0.020, 2900, 0.027, 0.150);
        c.tonal5 = 0.61;
        c.maxFlux = 0.01;
        c.maxNoiseToToneDb = -20.0;
        c.maxFlatnessDb = -30.0;
        out.push_back(std::move(c));
    }
    {
        Case c;
        c.name = "white noise";
        c.signal = whiteNoise(0.150, 0.5, 3);
        c.tonal5 = 0.05;
        c.tonal5Tolerance = 0.01;
        c.flux = 0.23;
        c.fluxTolerance = 0.012; // 0.220-0.230 over twenty seeds
        c.flatnessDb = -2.6;
        c.flatTolerance = 0.4;
        // Chance peaks of noise pass for a few partials holding a few per cent of the power.
        c.minNoiseToToneDb = 8.0;
        // The narrow low mel bands hold one or two bins each: their chance alone moves the
        // coefficient by about half a unit from frame to frame.
        c.maxMfcc2Sd = 1.0;
        out.push_back(std::move(c));
    }
    {
        // A steady 3 kHz tone 10 dB above white noise in 150 Hz-12 kHz: -10 dB, less the
        // little noise that chance peaks turn into partials.
        Case c;
        c.name = "tone 10 dB over noise";
        c.signal = whiteNoise(0.150, 1.0, 5);
        // Uniform noise on [-1, 1) has power 1/3, of which 11850/24000 lies in the band; a sine
        // of amplitude a has power a^2 / 2.
        const double bandNoise = (1.0 / 3.0) * (11850.0 / 24000.0);
        const double amplitude = std::sqrt(2.0 * bandNoise * 10.0);
        for (std::size_t i = 0; i < c.signal.size(); ++i) {
            c.signal[i] += static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * 3000.0 *
                                                                   static_cast<double>(i) / kRate));
        }
        c.noiseToToneDb = -10.3;
        c.ntrTolerance = 0.5;
        out.push_back(std::move(c));
    }
    {
        // The same noise decaying by 40 dB over 90 ms: the level changes, the colour does not,
        // so the second cepstral coefficient (not the first, the level) stays put.
        Case c;
        c.name = "decaying white noise";
        c.signal = whiteNoise(0.150, 0.5, 9);
        for (std::size_t i = 0; i < c.signal.size(); ++i) {
            c.signal[i] *= static_cast<float>(std::exp(-static_cast<double>(i) / kRate / 0.0195));
        }
        c.flux = 0.23;
        c.fluxTolerance = 0.015;
        c.maxMfcc2Sd = 1.0;
        out.push_back(std::move(c));
    }
    {
        // Dark noise for 45 ms, then bright noise at the same level: the colour jumps.
        Case c;
        c.name = "dark then bright noise";
        c.signal =
            switchAt45ms(bandNoise({{100, 1500, 1.0}}, 11), bandNoise({{4000, 12000, 1.0}}, 12));
        c.minMfcc2Sd = 1.5;
        out.push_back(std::move(c));
    }
    {
        // Coefficient 2 weighs the middle of the mel range against both ends: noise whose
        // middle half of the bands (about 1-7 kHz) rises by 10 dB moves it by 2.85, so half the
        // frames before and half after spread it by about 1.4 ...
        Case c;
        c.name = "noise whose middle rises 10 dB";
        c.signal = switchAt45ms(
            bandNoise({{60, 12000, 1.0}}, 13),
            bandNoise({{60, 935, 1.0}, {935, 7460, std::sqrt(10.0)}, {7460, 12000, 1.0}}, 14));
        c.minMfcc2Sd = 1.1;
        c.maxMfcc2Sd = 1.8;
        out.push_back(std::move(c));
    }
    {
        // ... while a tilt that swings from the lower half of the bands (under 2.95 kHz) to the
        // upper half moves the level term and coefficient 1, not coefficient 2.
        Case c;
        c.name = "noise whose tilt swings";
        c.signal = switchAt45ms(bandNoise({{60, 2950, std::sqrt(10.0)}, {2950, 12000, 1.0}}, 15),
                                bandNoise({{60, 2950, 1.0}, {2950, 12000, std::sqrt(10.0)}}, 16));
        c.maxMfcc2Sd = 1.0;
        out.push_back(std::move(c));
    }
    {
        // A mouse click's tail is read over 2-20 ms: a Hann lobe of that window is +-111 Hz
        // wide, so a pure ring's best 21 Hz hold less than over 50 ms, but far more than noise.
        Case c;
        c.name = "click tail: 4 kHz sine, tau 5 ms";
        c.signal = decayingSine(0.0, 4000, 0.005, 0.045);
        c.tail = kClickTail;
        c.tonal5 = 0.41;
        out.push_back(std::move(c));
    }
    {
        Case c;
        c.name = "click tail: white noise";
        c.signal = whiteNoise(0.045, 0.5, 17);
        c.tail = kClickTail;
        c.maxTonal5 = 0.12;
        out.push_back(std::move(c));
    }
    return out;
}

TEST(AnalysisListener, KnownSignalsMeasureTheirKnownFigures) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const ListenerMeasures m = measureListener(c.signal, kRate, c.tail);
        ASSERT_FALSE(m.silent);
        if (c.tonal5) {
            EXPECT_NEAR(m.tonal5, *c.tonal5, c.tonal5Tolerance);
        }
        if (c.noiseToToneDb) {
            EXPECT_NEAR(m.noiseToToneDb, *c.noiseToToneDb, c.ntrTolerance);
        }
        if (c.flux) {
            EXPECT_NEAR(m.flux, *c.flux, c.fluxTolerance);
        }
        if (c.flatnessDb) {
            EXPECT_NEAR(m.clickFlatnessDb, *c.flatnessDb, c.flatTolerance);
        }
        if (c.maxTonal5) {
            EXPECT_LE(m.tonal5, *c.maxTonal5);
        }
        if (c.maxNoiseToToneDb) {
            EXPECT_LE(m.noiseToToneDb, *c.maxNoiseToToneDb);
        }
        if (c.minNoiseToToneDb) {
            EXPECT_GE(m.noiseToToneDb, *c.minNoiseToToneDb);
        }
        if (c.maxFlux) {
            EXPECT_LE(m.flux, *c.maxFlux);
        }
        if (c.maxFlatnessDb) {
            EXPECT_LE(m.clickFlatnessDb, *c.maxFlatnessDb);
        }
        if (c.maxMfcc2Sd) {
            EXPECT_LE(m.mfcc2Sd, *c.maxMfcc2Sd);
        }
        if (c.minMfcc2Sd) {
            EXPECT_GE(m.mfcc2Sd, *c.minMfcc2Sd);
        }
    }
}

TEST(AnalysisListener, FramesStartWithTheTrimmedSound) {
    // The trimmed sound starts 1 ms before the onset, and so does the first 10 ms frame: its
    // centre lies 4 ms after the onset. Frames follow every 2.5 ms while a whole one fits.
    const std::vector<double> x(at(0.100), 0.0);
    const std::vector<Frame> frames = pressFrames(x, at(0.001), kRate);
    ASSERT_EQ(frames.size(), (at(0.100) - at(0.010)) / at(0.0025) + 1);
    EXPECT_NEAR(frames[0].seconds, 0.004, 1e-9);
    EXPECT_NEAR(frames[1].seconds, 0.0065, 1e-9);
    EXPECT_EQ(frames[0].power.size(), 513U);
}

TEST(AnalysisListener, SilenceHasNoMeasures) {
    EXPECT_TRUE(measureListener(std::vector<float>(4800, 0.0F), kRate).silent);
    EXPECT_TRUE(measureListener({}, kRate).silent);
}

TEST(AnalysisListener, AMeasureWithNothingToReadIsNoNumber) {
    // 30 ms of noise: its click is read, but its tail window and its flux frames lie mostly
    // past the end; 5 ms is shorter than one frame.
    const ListenerMeasures thirty = measureListener(whiteNoise(0.030, 0.5, 13), kRate);
    ASSERT_FALSE(thirty.silent);
    EXPECT_NEAR(thirty.clickFlatnessDb, -2.6, 1.0);
    EXPECT_NEAR(thirty.flux, 0.23, 0.03);
    const ListenerMeasures five = measureListener(whiteNoise(0.005, 0.5, 13), kRate);
    ASSERT_FALSE(five.silent);
    EXPECT_TRUE(std::isnan(five.tonal5));
    EXPECT_TRUE(std::isnan(five.noiseToToneDb));
    EXPECT_TRUE(std::isnan(five.flux));
    EXPECT_TRUE(std::isnan(five.clickFlatnessDb));
    EXPECT_TRUE(std::isnan(five.mfcc2Sd));
}

} // namespace
} // namespace kivo::analysis
