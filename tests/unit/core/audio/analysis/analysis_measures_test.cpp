// Guards the audio measures every pack and mixer test relies on: a wrong loudness, centroid or
// true peak would let a harsh or clipping sound pass, a wrong onset would hide a late click.
#include "core/audio/analysis/Centroid.h"
#include "core/audio/analysis/Envelope.h"
#include "core/audio/analysis/Fft.h"
#include "core/audio/analysis/Level.h"
#include "core/audio/analysis/LoopSeam.h"
#include "core/audio/analysis/Loudness.h"
#include "core/audio/analysis/OnsetDetector.h"
#include "core/audio/analysis/Similarity.h"
#include "core/audio/analysis/TruePeak.h"
#include "core/util/Random.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace kivo::analysis {
namespace {

constexpr double kRate = 48000.0;

std::vector<float> sine(double hz, double seconds, double amplitude, double phase = 0.0) {
    std::vector<float> x(static_cast<std::size_t>(std::lround(seconds * kRate)));
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<float>(
            amplitude *
            std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate + phase));
    }
    return x;
}

std::vector<float> noise(std::size_t n, double amplitude, std::uint64_t seed) {
    Random random(seed);
    std::vector<float> x(n);
    for (float& v : x) {
        v = static_cast<float>(amplitude * random.uniformFloat(-1.0F, 1.0F));
    }
    return x;
}

// A struck-tone click: a 3 kHz sine decaying with a 10 ms time constant, starting at `at`.
void addClick(std::vector<float>& x, double at, double amplitude) {
    const auto start = static_cast<std::size_t>(std::lround(at * kRate));
    for (std::size_t i = start; i < x.size(); ++i) {
        const double t = static_cast<double>(i - start) / kRate;
        x[i] += static_cast<float>(amplitude * std::exp(-t / 0.010) *
                                   std::sin(2.0 * std::numbers::pi * 3000.0 * t + 0.3));
    }
}

TEST(AnalysisFft, MixedRadixMatchesTheDirectSumForAwkwardLengths) {
    for (std::size_t n : {7U, 12U, 15U, 64U, 90U}) {
        SCOPED_TRACE(n);
        std::vector<Complex> x(n);
        const std::vector<float> values = noise(2 * n, 1.0, n);
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = Complex(values[2 * i], values[2 * i + 1]);
        }
        const std::vector<Complex> fast = forwardDft(x);
        for (std::size_t k = 0; k < n; ++k) {
            Complex direct{};
            for (std::size_t j = 0; j < n; ++j) {
                direct +=
                    x[j] * std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(j * k) /
                                               static_cast<double>(n));
            }
            EXPECT_NEAR(std::abs(fast[k] - direct), 0.0, 1e-9);
        }
        const std::vector<Complex> back = inverseDft(fast);
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_NEAR(std::abs(back[i] - x[i]), 0.0, 1e-12);
        }
    }
}

TEST(AnalysisFft, OneBinBecomesAWholeNumberOfCycles) {
    const std::size_t n = 96000;
    std::vector<Complex> bins(n / 2 + 1);
    bins[3] = Complex(0.0, -static_cast<double>(n) / 2.0); // sin, 3 cycles per buffer
    const std::vector<double> x = realFromSpectrum(bins, n);
    for (std::size_t i : {0UL, 1000UL, 8000UL, 95999UL}) {
        EXPECT_NEAR(x[i], std::sin(2.0 * std::numbers::pi * 3.0 * static_cast<double>(i) / n),
                    1e-9);
    }
}

TEST(AnalysisCentroid, FindsWhereTheEnergySits) {
    EXPECT_NEAR(spectralCentroid(sine(1000, 0.05, 0.5), kRate), 1000.0, 20.0);
    std::vector<float> pair = sine(1000, 0.05, 0.5);
    const std::vector<float> upper = sine(3000, 0.05, 0.5);
    for (std::size_t i = 0; i < pair.size(); ++i) {
        pair[i] += upper[i];
    }
    EXPECT_NEAR(spectralCentroid(pair, kRate), 2000.0, 40.0);
    EXPECT_NEAR(spectralCentroid(noise(48000, 0.5, 1), kRate), 12000.0, 300.0);
    EXPECT_EQ(spectralCentroid(std::vector<float>(100, 0.0F), kRate), 0.0);
}

TEST(AnalysisLoudness, FullScaleSineReadsMinus3Lufs) {
    EXPECT_NEAR(integratedLoudness(sine(1000, 2.0, 1.0), kRate), -3.01, 0.05);
    EXPECT_NEAR(m400Loudness(sine(1000, 0.4, 1.0), kRate), -3.01, 0.05);
    // Half the block filled: half the energy.
    EXPECT_NEAR(m400Loudness(sine(1000, 0.2, 1.0), kRate), -6.02, 0.1);
    // K-weighting lifts the top: the same level reads louder at 8 kHz than at 1 kHz.
    EXPECT_GT(m400Loudness(sine(8000, 0.2, 0.5), kRate),
              m400Loudness(sine(1000, 0.2, 0.5), kRate) + 3.0);
}

TEST(AnalysisLoudness, ShortOrSilentSignalsHaveNoIntegratedLoudness) {
    EXPECT_EQ(integratedLoudness(sine(1000, 0.2, 1.0), kRate), -INFINITY);
    EXPECT_EQ(integratedLoudness(std::vector<float>(96000, 0.0F), kRate), -INFINITY);
    EXPECT_EQ(m400Loudness({}, kRate), -INFINITY);
}

TEST(AnalysisLoudness, RelativeGateIgnoresTheQuietPart) {
    std::vector<float> x = sine(1000, 2.0, 0.1);             // -23 LUFS
    const std::vector<float> quiet = sine(1000, 2.0, 0.003); // -53 LUFS
    x.insert(x.end(), quiet.begin(), quiet.end());
    // 17 loud blocks and 3 that straddle the step pass; the 17 quiet ones fall under the
    // relative gate (without it the figure would be near -26).
    EXPECT_NEAR(integratedLoudness(x, kRate), -23.01 + 10.0 * std::log10(18.5 / 20.0), 0.05);
}

// The measure as it was first written: each K-weighting stage over a double copy of the whole
// signal, then a prefix sum of squares, then the gates. The one-pass measure must give the same
// figure to the last bit, as a pack's stored gain is derived from it.
double twoPassLoudness(std::vector<float> x, double rate, bool padTo400ms) {
    const auto block = static_cast<std::size_t>(std::lround(0.4 * rate));
    const auto step = static_cast<std::size_t>(std::lround(0.1 * rate));
    if (padTo400ms && x.size() < block) {
        x.resize(block, 0.0F);
    }
    std::vector<double> y(x.begin(), x.end());
    const auto stage = [&](double b0, double b1, double b2, double a1, double a2) {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (double& v : y) {
            const double x0 = v;
            const double out = b0 * x0 + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x0;
            y2 = y1;
            y1 = out;
            v = out;
        }
    };
    double k = std::tan(std::numbers::pi * 1681.974450955533 / rate);
    const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    double q = 0.7071752369554196;
    double a0 = 1.0 + k / q + k * k;
    stage((vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0);
    k = std::tan(std::numbers::pi * 38.13547087602444 / rate);
    q = 0.5003270373238773;
    a0 = 1.0 + k / q + k * k;
    stage(1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0);
    if (y.size() < block) {
        return -INFINITY;
    }
    std::vector<double> prefix(y.size() + 1, 0.0);
    for (std::size_t i = 0; i < y.size(); ++i) {
        prefix[i + 1] = prefix[i] + y[i] * y[i];
    }
    std::vector<double> blocks;
    for (std::size_t start = 0; start + block <= y.size(); start += step) {
        blocks.push_back((prefix[start + block] - prefix[start]) / static_cast<double>(block));
    }
    const auto lufs = [](double z) { return -0.691 + 10.0 * std::log10(z); };
    const auto gated = [&](double threshold) {
        double sum = 0.0;
        std::size_t count = 0;
        for (double z : blocks) {
            if (z > 0.0 && lufs(z) > threshold) {
                sum += z;
                ++count;
            }
        }
        return count == 0 ? 0.0 : sum / static_cast<double>(count);
    };
    const double absolute = gated(-70.0);
    if (absolute <= 0.0) {
        return -INFINITY;
    }
    const double relative = gated(lufs(absolute) - 10.0);
    return relative > 0.0 ? lufs(relative) : -INFINITY;
}

TEST(AnalysisLoudness, OnePassGivesTheTwoPassFigureToTheLastBit) {
    struct Case {
        const char* what;
        std::vector<float> x;
        double rate;
    };
    std::vector<float> loudThenQuiet = sine(1000, 2.0, 0.1);
    const std::vector<float> quiet = noise(96000, 0.003, 7);
    loudThenQuiet.insert(loudThenQuiet.end(), quiet.begin(), quiet.end());
    std::vector<float> signedZeros(30000, -0.0F);
    signedZeros[12345] = 0.25F;
    const std::vector<Case> cases = {
        {"a 2.6 s take of noise", noise(125000, 0.3, 1), 48000.0},
        {"a 120 ms click, padded", noise(5760, 0.8, 2), 48000.0},
        {"exactly one block", sine(3000, 0.4, 0.5), 48000.0},
        {"one sample past a block", noise(19201, 0.5, 3), 48000.0},
        {"the relative gate at work", loudThenQuiet, 48000.0},
        {"44.1 kHz", noise(100000, 0.4, 4), 44100.0},
        // 400 ms is 4410 samples, 100 ms rounds to 1103: blocks end off the step grid.
        {"11.025 kHz", noise(30000, 0.4, 5), 11025.0},
        {"negative zeros and one sample", signedZeros, 48000.0},
        {"silence", std::vector<float>(50000, 0.0F), 48000.0},
        {"nothing", {}, 48000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double integrated = integratedLoudness(c.x, c.rate);
        const double m400 = m400Loudness(c.x, c.rate);
        const double wantIntegrated = twoPassLoudness(c.x, c.rate, false);
        const double wantM400 = twoPassLoudness(c.x, c.rate, true);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(integrated),
                  std::bit_cast<std::uint64_t>(wantIntegrated))
            << integrated << " vs " << wantIntegrated;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(m400), std::bit_cast<std::uint64_t>(wantM400))
            << m400 << " vs " << wantM400;
    }
    EXPECT_TRUE(std::isfinite(m400Loudness(signedZeros, 48000.0)));
}

TEST(AnalysisTruePeak, SeesThePeakBetweenSamples) {
    // A quarter-rate sine sampled 45 degrees off its crests: samples at 0.707, true peak 1.
    const std::vector<float> x = sine(12000, 0.1, 1.0, std::numbers::pi / 4.0);
    EXPECT_NEAR(samplePeak(x), 0.7071, 1e-3);
    EXPECT_NEAR(truePeak(x), 1.0, 0.015); // within 0.13 dB
    EXPECT_NEAR(toDecibels(truePeak(sine(1000, 0.1, 0.5))), -6.02, 0.02);
    EXPECT_EQ(toDecibels(0.0), -INFINITY);
}

TEST(AnalysisEnvelope, MeasuresStartAndRise) {
    // Nyquist-rate carrier under a 10 ms linear ramp: the envelope rises 10 -> 90 % in 8 ms.
    std::vector<float> x(960);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double ramp = std::min(1.0, static_cast<double>(i) / 480.0);
        x[i] = static_cast<float>((i % 2 == 0 ? 1.0 : -1.0) * ramp);
    }
    EXPECT_NEAR(attackSeconds(x, kRate), 0.008, 0.0004);
    EXPECT_EQ(firstSampleAbove(x, 0.1), 48U);
    EXPECT_EQ(firstSampleAbove(std::vector<float>(10, 0.0F), 0.1), std::nullopt);
    EXPECT_EQ(attackSeconds(std::vector<float>(10, 0.0F), kRate), 0.0);
}

TEST(AnalysisEnvelope, LeadingAttackTimesTheFirstOfTwoStrikes) {
    std::vector<float> x(4800, 0.0F);
    addClick(x, 0.0, 0.5);
    addClick(x, 0.003, 1.0);
    EXPECT_GT(attackSeconds(x, kRate), 0.0025);
    EXPECT_LT(leadingAttackSeconds(x, kRate), 0.0003);
    std::vector<float> single(4800, 0.0F);
    addClick(single, 0.0, 1.0);
    EXPECT_NEAR(leadingAttackSeconds(single, kRate), attackSeconds(single, kRate), 1.0 / kRate);
}

TEST(AnalysisEnvelope, EnergyFractionCountsTheHead) {
    std::vector<float> x(4800, 0.0F);
    std::fill(x.begin(), x.begin() + 1200, 0.5F);        // first 25 ms
    std::fill(x.begin() + 2400, x.begin() + 3600, 0.5F); // 50 .. 75 ms
    EXPECT_NEAR(energyFractionWithin(x, kRate, 0.025), 0.5, 1e-9);
    EXPECT_NEAR(energyFractionWithin(x, kRate, 1.0), 1.0, 1e-9);
}

TEST(AnalysisLevel, CrestAndBlockSpreadCatchATick) {
    EXPECT_NEAR(crestFactorDb(sine(1000, 0.1, 0.5)), 3.01, 0.05);
    std::vector<float> bed = noise(96000, 0.1, 7);
    EXPECT_LT(blockRmsSpreadDb(bed, 240), 2.0);
    const double steadyCrest = crestFactorDb(bed);
    for (std::size_t i = 50000; i < 50024; ++i) {
        bed[i] = (i % 2 == 0) ? 0.9F : -0.9F;
    }
    EXPECT_GT(blockRmsSpreadDb(bed, 240), 9.0);
    EXPECT_GT(crestFactorDb(bed), steadyCrest + 10.0);
    EXPECT_NEAR(mean(std::vector<float>{0.5F, -0.25F, 0.75F, 0.0F}), 0.25, 1e-9);
}

TEST(AnalysisSimilarity, FindsCopiesAtAnyLagAndSign) {
    std::vector<float> a(2000, 0.0F);
    addClick(a, 0.001, 0.8);
    std::vector<float> shifted(2000, 0.0F);
    addClick(shifted, 0.011, 0.4);
    std::vector<float> inverted = a;
    for (float& v : inverted) {
        v = -v;
    }
    EXPECT_NEAR(maxNormalisedCrossCorrelation(a, a), 1.0, 1e-9);
    EXPECT_GT(maxNormalisedCrossCorrelation(a, shifted), 0.99);
    EXPECT_NEAR(maxNormalisedCrossCorrelation(a, inverted), 1.0, 1e-9);
    EXPECT_LT(maxNormalisedCrossCorrelation(noise(4000, 0.5, 1), noise(4000, 0.5, 2)), 0.1);
    EXPECT_EQ(maxNormalisedCrossCorrelation(a, std::vector<float>(100, 0.0F)), 0.0);
}

TEST(AnalysisLoopSeam, TellsAWholeNumberOfCyclesFromACut) {
    const std::vector<float> whole = sine(24, 1.0, 0.5); // 24 cycles in 48000 samples
    const SeamMeasure good = measureLoopSeam(whole);
    EXPECT_LE(good.seamCurvature, good.interiorP999 * 1.001);
    const std::vector<float> cut = sine(24.5, 1.0, 0.5);
    const SeamMeasure bad = measureLoopSeam(cut);
    EXPECT_GT(bad.seamCurvature, 10.0 * bad.interiorP999);
}

TEST(AnalysisOnsets, FindsOverlappingClicksWhereTheyStart) {
    std::vector<float> x = noise(24000, 0.0005, 3); // a faint floor
    const double times[] = {0.100, 0.133, 0.166, 0.300};
    addClick(x, times[0], 0.5);
    addClick(x, times[1], 0.5); // starts while the first still rings
    addClick(x, times[2], 0.4);
    addClick(x, times[3], 0.02); // much quieter, alone
    const std::vector<std::size_t> onsets = detectOnsets(x, kRate);
    ASSERT_EQ(onsets.size(), 4U);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(static_cast<double>(onsets[i]) / kRate, times[i], 0.0003);
    }
}

TEST(AnalysisOnsets, MergesRisesCloserThanTheGapAndIgnoresSilence) {
    std::vector<float> x(24000, 0.0F);
    addClick(x, 0.100, 0.1);
    addClick(x, 0.104, 0.5); // a second contact 4 ms later: the same event
    EXPECT_EQ(detectOnsets(x, kRate).size(), 1U);
    EXPECT_TRUE(detectOnsets(std::vector<float>(4800, 0.0F), kRate).empty());
}

} // namespace
} // namespace kivo::analysis
