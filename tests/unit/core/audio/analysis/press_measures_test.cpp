// Guards the press measures against signals whose answers are known: a wrong onset, decay or
// tail level would let a gated, sample-like key pass as a real one, a wrong spectrum would hide
// a boomy one, a wrong transient count a single-event one.
#include "core/audio/analysis/Fft.h"
#include "core/audio/analysis/PressMeasures.h"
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

// A sine of `hz` from `start`, amplitude `gain` decaying with time constant `tau`.
void addDecayingSine(std::vector<float>& x, double start, double hz, double tau, double gain) {
    for (std::size_t i = at(start); i < x.size(); ++i) {
        const double t = static_cast<double>(i - at(start)) / kRate;
        x[i] += static_cast<float>(gain * std::exp(-t / tau) *
                                   std::sin(2.0 * std::numbers::pi * hz * t));
    }
}

// White noise limited to [lowHz, highHz) by zeroing every other bin, over `seconds` from 5 ms.
std::vector<float> noiseBurst(double lowHz, double highHz, double seconds) {
    const std::size_t n = 8192;
    Random random(42);
    std::vector<Complex> bins(n / 2 + 1);
    for (std::size_t k = 0; k < bins.size(); ++k) {
        const double f = static_cast<double>(k) * kRate / static_cast<double>(n);
        if (f >= lowHz && f < highHz) {
            bins[k] = std::polar(1.0, 2.0 * std::numbers::pi *
                                          static_cast<double>(random.uniformFloat(0.0F, 1.0F)));
        }
    }
    const std::vector<double> noise = realFromSpectrum(bins, n);
    std::vector<float> x(at(0.2), 0.0F);
    for (std::size_t i = 0; i < at(seconds); ++i) {
        x[at(0.005) + i] = static_cast<float>(20.0 * noise[i]);
    }
    return x;
}

struct Case {
    std::string name;
    std::vector<float> signal;
    // Expected figures; a value of none is not checked.
    std::optional<double> onsetMs, attackMs, d20Ms, d40Ms, l25Db, l50Db, centroidHz, rolloffHz;
    std::optional<double> below500, from2kTo8k, above8k;
    int within20ms = 0, within50ms = 0;
    std::optional<double> secondMs, secondDb;
    std::optional<bool> d40Valid;
};

std::vector<Case> cases() {
    std::vector<Case> out;
    {
        // 3 kHz, tau 10 ms, from 5 ms: -20 dB after 10 ln 10 = 23.0 ms, -40 dB after 46.1 ms,
        // 8.69 dB per 10 ms; the 1 ms window is full 0.5 ms after the start (the peak) and
        // shows its first energy 0.5 ms before it (the onset).
        Case c;
        c.name = "decaying sine";
        c.signal = std::vector<float>(at(0.3), 0.0F);
        addDecayingSine(c.signal, 0.005, 3000, 0.010, 0.5);
        c.onsetMs = 4.5;
        c.attackMs = 0.8; // the 1 ms window fills as sqrt(k / 48): 10 % at k = 0.5, 90 % at 39
        c.d20Ms = 23.0;
        c.d40Ms = 46.1;
        c.d40Valid = true;
        c.l25Db = -25.0 * 8.686 / 10.0;
        c.l50Db = -50.0 * 8.686 / 10.0;
        c.centroidHz = 3000;
        c.rolloffHz = 3000;
        c.from2kTo8k = 1.0;
        c.below500 = 0.0;
        c.within20ms = 1;
        c.within50ms = 1;
        out.push_back(std::move(c));
    }
    {
        // The same ring over a floor of noise at -35 dB: -20 dB is measurable, -40 dB is not.
        Case c;
        c.name = "decaying sine over a floor";
        c.signal = std::vector<float>(at(0.3), 0.0F);
        Random random(7);
        for (float& v : c.signal) {
            v = 0.0109F * random.uniformFloat(-1.0F, 1.0F); // RMS 35 dB under the ring
        }
        addDecayingSine(c.signal, 0.005, 3000, 0.010, 0.5);
        c.d20Ms = 23.0;
        c.d40Valid = false;
        c.within20ms = 1;
        out.push_back(std::move(c));
    }
    {
        // A 5 ms linear rise into a held sine: 10 % after 0.5 ms, 90 % after 4.5 ms.
        Case c;
        c.name = "ramped sine";
        c.signal = std::vector<float>(at(0.1), 0.0F);
        for (std::size_t i = 0; i < at(0.05); ++i) {
            const double t = static_cast<double>(i) / kRate;
            c.signal[at(0.005) + i] = static_cast<float>(
                0.5 * std::min(1.0, t / 0.005) * std::sin(2.0 * std::numbers::pi * 2000.0 * t));
        }
        c.attackMs = 4.0;
        c.within20ms = 1;
        out.push_back(std::move(c));
    }
    {
        // A click, then a second 10 ms later and 10 dB lower (each a 3 kHz ring, tau 1 ms).
        Case c;
        c.name = "two clicks 10 ms apart";
        c.signal = std::vector<float>(at(0.1), 0.0F);
        addDecayingSine(c.signal, 0.005, 3000, 0.001, 0.5);
        addDecayingSine(c.signal, 0.015, 3000, 0.001, 0.5 * std::pow(10.0, -10.0 / 20.0));
        c.onsetMs = 4.5;
        c.within20ms = 2;
        c.within50ms = 2;
        c.secondMs = 10.5; // after the onset, which lies 0.5 ms before the first click
        c.secondDb = -10.0;
        out.push_back(std::move(c));
    }
    {
        Case c;
        c.name = "a click and one 30 dB down";
        c.signal = std::vector<float>(at(0.1), 0.0F);
        addDecayingSine(c.signal, 0.005, 3000, 0.001, 0.5);
        addDecayingSine(c.signal, 0.015, 3000, 0.001, 0.5 * std::pow(10.0, -30.0 / 20.0));
        c.within20ms = 1;
        c.within50ms = 1;
        out.push_back(std::move(c));
    }
    {
        Case c;
        c.name = "two clicks 1 ms apart merge";
        c.signal = std::vector<float>(at(0.1), 0.0F);
        addDecayingSine(c.signal, 0.005, 3000, 0.0005, 0.5);
        addDecayingSine(c.signal, 0.006, 3000, 0.001, 0.5);
        c.within20ms = 1;
        out.push_back(std::move(c));
    }
    {
        Case c;
        c.name = "three clicks, the last after 30 ms";
        c.signal = std::vector<float>(at(0.1), 0.0F);
        addDecayingSine(c.signal, 0.005, 3000, 0.001, 0.5);
        addDecayingSine(c.signal, 0.013, 2000, 0.001, 0.2);
        addDecayingSine(c.signal, 0.040, 1500, 0.001, 0.15);
        c.within20ms = 2;
        c.within50ms = 3;
        out.push_back(std::move(c));
    }
    {
        // Flat power over 2-8 kHz: centroid at 5 kHz, 85 % below 2 + 0.85 * 6 = 7.1 kHz.
        Case c;
        c.name = "noise burst 2-8 kHz";
        c.signal = noiseBurst(2000, 8000, 0.040);
        c.centroidHz = 5000;
        c.rolloffHz = 7100;
        c.below500 = 0.0;
        c.from2kTo8k = 1.0;
        c.above8k = 0.0;
        out.push_back(std::move(c));
    }
    {
        Case c;
        c.name = "noise burst 9-15 kHz";
        c.signal = noiseBurst(9000, 15000, 0.040);
        c.centroidHz = 12000;
        c.above8k = 1.0;
        out.push_back(std::move(c));
    }
    {
        Case c;
        c.name = "noise burst 100-400 Hz";
        c.signal = noiseBurst(100, 400, 0.040);
        c.centroidHz = 250;
        c.below500 = 1.0;
        out.push_back(std::move(c));
    }
    return out;
}

TEST(AnalysisPress, KnownSignalsMeasureTheirKnownFigures) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const PressMeasures m = measurePress(c.signal, kRate);
        ASSERT_FALSE(m.silent);
        const auto ms = [](double s) { return 1000.0 * s; };
        if (c.onsetMs) {
            EXPECT_NEAR(ms(m.onsetSeconds), *c.onsetMs, 0.1);
        }
        if (c.attackMs) {
            EXPECT_NEAR(ms(m.attackSeconds), *c.attackMs, 0.1);
        }
        if (c.d20Ms) {
            ASSERT_TRUE(m.d20.has_value());
            EXPECT_NEAR(ms(*m.d20), *c.d20Ms, 0.3);
        }
        if (c.d40Valid) {
            EXPECT_EQ(m.d40.has_value(), *c.d40Valid);
        }
        if (c.d40Ms && m.d40) {
            EXPECT_NEAR(ms(*m.d40), *c.d40Ms, 0.3);
        }
        if (c.l25Db) {
            EXPECT_NEAR(m.l25Db, *c.l25Db, 0.3);
        }
        if (c.l50Db) {
            EXPECT_NEAR(m.l50Db, *c.l50Db, 0.3);
        }
        if (c.centroidHz) {
            EXPECT_NEAR(m.spectrum.centroidHz, *c.centroidHz, 0.03 * *c.centroidHz);
        }
        if (c.rolloffHz) {
            EXPECT_NEAR(m.spectrum.rolloffHz, *c.rolloffHz, 0.03 * *c.rolloffHz);
        }
        if (c.below500) {
            EXPECT_NEAR(m.spectrum.below500, *c.below500, 0.02);
        }
        if (c.from2kTo8k) {
            EXPECT_NEAR(m.spectrum.from2kTo8k, *c.from2kTo8k, 0.02);
        }
        if (c.above8k) {
            EXPECT_NEAR(m.spectrum.above8k, *c.above8k, 0.02);
        }
        if (c.within20ms > 0) {
            EXPECT_EQ(m.transientsWithin20ms, c.within20ms);
        }
        if (c.within50ms > 0) {
            EXPECT_EQ(m.transientsWithin50ms, c.within50ms);
        }
        if (c.secondMs) {
            ASSERT_GE(m.transients.size(), 2U);
            EXPECT_NEAR(ms(m.transients[1].seconds), *c.secondMs, 0.3);
            EXPECT_NEAR(m.transients[1].levelDb, *c.secondDb, 1.0);
        }
        const double sum = m.spectrum.below500 + m.spectrum.from500To2k + m.spectrum.from2kTo8k +
                           m.spectrum.above8k;
        EXPECT_NEAR(sum, 1.0, 1e-9);
    }
}

TEST(AnalysisPress, SilenceHasNoMeasures) {
    EXPECT_TRUE(measurePress(std::vector<float>(4800, 0.0F), kRate).silent);
    EXPECT_TRUE(measurePress({}, kRate).silent);
    // A constant is all mean: silence once it is removed.
    EXPECT_TRUE(measurePress(std::vector<float>(4800, 0.25F), kRate).silent);
}

TEST(AnalysisPress, SpreadIsTheCoefficientOfVariationAndTheLevelDeviation) {
    std::vector<PressMeasures> takes(3);
    const double centroids[] = {1000.0, 2000.0, 3000.0};
    const double peaks[] = {-10.0, -12.0, -14.0};
    for (std::size_t i = 0; i < 3; ++i) {
        takes[i].spectrum.centroidHz = centroids[i];
        takes[i].peakDb = peaks[i];
    }
    const TakeSpread spread = spreadAcrossTakes(takes);
    EXPECT_NEAR(spread.centroidCv, std::sqrt(2.0 / 3.0) * 1000.0 / 2000.0, 1e-12);
    EXPECT_NEAR(spread.peakSdDb, std::sqrt(8.0 / 3.0), 1e-12);
    EXPECT_EQ(spreadAcrossTakes({}).peakSdDb, 0.0);
}

} // namespace
} // namespace kivo::analysis
