#include "core/audio/analysis/PressMeasures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kivo::analysis {

namespace {

std::size_t samples(double seconds, double sampleRate) {
    return static_cast<std::size_t>(std::lround(seconds * sampleRate));
}

double decibels(double ratio) {
    return ratio > 0.0 ? 20.0 * std::log10(ratio) : -std::numeric_limits<double>::infinity();
}

// Median of e over [from, to), samples past the end counting as silence.
double medianOver(const std::vector<double>& e, std::size_t from, std::size_t to) {
    std::vector<double> values;
    for (std::size_t i = from; i < to; ++i) {
        values.push_back(i < e.size() ? e[i] : 0.0);
    }
    if (values.empty()) {
        return 0.0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace

std::vector<double> pressEnvelope(std::span<const double> x, double sampleRate) {
    const std::size_t window = std::max<std::size_t>(1, samples(0.001, sampleRate));
    const std::size_t before = window / 2; // the window covers x[i - before .. i + after]
    const std::size_t after = window - before - 1;
    std::vector<double> squares(x.size() + 1, 0.0); // prefix sums of x^2
    for (std::size_t i = 0; i < x.size(); ++i) {
        squares[i + 1] = squares[i] + x[i] * x[i];
    }
    std::vector<double> e(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::size_t lo = i >= before ? i - before : 0;
        const std::size_t hi = std::min(x.size(), i + after + 1);
        e[i] = std::sqrt(std::max(0.0, squares[hi] - squares[lo]) / static_cast<double>(window));
    }
    return e;
}

TrimmedPress trimToOnset(std::span<const float> input, double sampleRate) {
    TrimmedPress out;
    if (input.empty()) {
        return out;
    }
    const double mean =
        std::accumulate(input.begin(), input.end(), 0.0) / static_cast<double>(input.size());
    std::vector<double> whole(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        whole[i] = input[i] - mean;
    }
    const std::vector<double> wholeEnvelope = pressEnvelope(whole, sampleRate);
    const double wholePeak = *std::max_element(wholeEnvelope.begin(), wholeEnvelope.end());
    if (wholePeak <= 0.0) {
        return out;
    }
    const double onsetLevel = wholePeak * std::pow(10.0, -25.0 / 20.0);
    std::size_t onset = 0;
    while (wholeEnvelope[onset] < onsetLevel) {
        ++onset;
    }
    const std::size_t lead = samples(0.001, sampleRate);
    out.offset = onset >= lead ? onset - lead : 0;
    out.onset = onset - out.offset;
    out.x.assign(whole.begin() + static_cast<std::ptrdiff_t>(out.offset), whole.end());
    return out;
}

PressMeasures measurePress(std::span<const float> input, double sampleRate) {
    PressMeasures m;
    const TrimmedPress trimmed = trimToOnset(input, sampleRate);
    if (trimmed.x.empty()) {
        return m;
    }
    const std::span<const double> x(trimmed.x);
    const std::vector<double> e = pressEnvelope(x, sampleRate);
    const std::size_t onset = trimmed.onset;
    const std::size_t trim = trimmed.offset;
    const std::size_t lead = samples(0.001, sampleRate);

    m.silent = false;
    m.onsetSeconds = static_cast<double>(onset + trim) / sampleRate;
    const auto peakAt = static_cast<std::size_t>(std::max_element(e.begin(), e.end()) - e.begin());
    const double peak = e[peakAt];
    m.peakDb = decibels(peak);
    m.peakSeconds = (static_cast<double>(peakAt) - static_cast<double>(onset)) / sampleRate;

    // The rise into the main peak: the run of samples before it at or above each fraction.
    const auto riseStart = [&](double fraction) {
        std::size_t i = peakAt;
        while (i > 0 && e[i - 1] >= fraction * peak) {
            --i;
        }
        return i;
    };
    const std::size_t rise10 = riseStart(0.1);
    m.attackSeconds = static_cast<double>(riseStart(0.9) - rise10) / sampleRate;

    const double floor = medianOver(
        e, e.size() > samples(0.010, sampleRate) ? e.size() - samples(0.010, sampleRate) : 0,
        e.size());
    const auto decay = [&](double db) -> std::optional<double> {
        const double threshold = peak * std::pow(10.0, -db / 20.0);
        if (floor > threshold * std::pow(10.0, -6.0 / 20.0)) {
            return std::nullopt;
        }
        std::size_t last = peakAt;
        for (std::size_t i = peakAt; i < e.size(); ++i) {
            if (e[i] >= threshold) {
                last = i;
            }
        }
        return static_cast<double>(last - peakAt) / sampleRate;
    };
    m.d20 = decay(20.0);
    m.d30 = decay(30.0);
    m.d40 = decay(40.0);
    const auto tail = [&](double fromSeconds, double toSeconds) {
        return decibels(medianOver(e, peakAt + samples(fromSeconds, sampleRate),
                                   peakAt + samples(toSeconds, sampleRate)) /
                        peak);
    };
    m.l25Db = tail(0.020, 0.030);
    m.l50Db = tail(0.045, 0.055);

    m.spectrum = pressSpectrum(x, rise10 >= lead ? rise10 - lead : 0, samples(0.030, sampleRate),
                               sampleRate);

    m.transients = pressTransients(x, onset, sampleRate);
    for (const Transient& t : m.transients) {
        m.transientsWithin20ms += t.seconds <= 0.020 ? 1 : 0;
        m.transientsWithin50ms += t.seconds <= 0.050 ? 1 : 0;
    }
    return m;
}

TakeSpread spreadAcrossTakes(std::span<const PressMeasures> takes) {
    if (takes.empty()) {
        return {};
    }
    const auto n = static_cast<double>(takes.size());
    double centroidSum = 0.0;
    double peakSum = 0.0;
    for (const PressMeasures& t : takes) {
        centroidSum += t.spectrum.centroidHz;
        peakSum += t.peakDb;
    }
    const double centroidMean = centroidSum / n;
    const double peakMean = peakSum / n;
    double centroidVar = 0.0;
    double peakVar = 0.0;
    for (const PressMeasures& t : takes) {
        centroidVar +=
            (t.spectrum.centroidHz - centroidMean) * (t.spectrum.centroidHz - centroidMean);
        peakVar += (t.peakDb - peakMean) * (t.peakDb - peakMean);
    }
    TakeSpread spread;
    spread.centroidCv = centroidMean > 0.0 ? std::sqrt(centroidVar / n) / centroidMean : 0.0;
    spread.peakSdDb = std::sqrt(peakVar / n);
    return spread;
}

} // namespace kivo::analysis
