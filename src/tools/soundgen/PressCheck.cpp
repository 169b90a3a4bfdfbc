#include "PressCheck.h"

#include "Signal.h"
#include "core/audio/analysis/Level.h"
#include "core/audio/analysis/ListenerMeasures.h"
#include "core/audio/analysis/PressMeasures.h"
#include "core/audio/analysis/TruePeak.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace kivo::soundgen {

namespace {

// How far v lies outside r (0 or less: inside); NaN, a measure with nothing to read, misses.
double outside(double v, const Range& r) {
    return std::isnan(v) ? 100.0 : std::max(r.low - v, v - r.high);
}

} // namespace

TakeCheck pressWithin(const PressTargets& targets, bool needTransients, double maxBelow500) {
    return [=](const std::vector<float>& take) {
        const analysis::PressMeasures m = analysis::measurePress(take, kSampleRate);
        if (m.silent) {
            return 100.0;
        }
        Range low = targets.below500;
        low.high = maxBelow500;
        double miss = outside(m.spectrum.centroidHz, targets.centroidHz) / 1000.0;
        miss = std::max(miss, 10.0 * outside(m.spectrum.below500, low));
        miss = std::max(miss, 10.0 * outside(m.spectrum.above8k, targets.above8k));
        miss = std::max(miss, 1000.0 * m.attackSeconds - targets.maxAttackMs);
        miss = std::max(miss, targets.minAttackMs - 1000.0 * m.attackSeconds);
        const int count =
            targets.transientWindowMs <= 20.0 ? m.transientsWithin20ms : m.transientsWithin50ms;
        if (needTransients) {
            miss = std::max(miss, static_cast<double>(targets.minTransients - count));
        }
        miss = std::max(miss, static_cast<double>(count - targets.maxTransients));
        if (m.transients.size() > 1) {
            miss = std::max(miss, outside(1000.0 * m.transients[1].seconds, kSecondEventMs));
            miss = std::max(miss, outside(m.transients[1].levelDb, kSecondEventDb) / 3.0);
        }
        miss = std::max(miss, outside(m.l25Db, targets.l25Db) / 3.0);
        miss = std::max(miss, outside(m.l50Db, targets.l50Db) / 3.0);
        // A little under the pack's -1 dBTP limit, so rounding can never cross it.
        miss = std::max(miss, analysis::toDecibels(analysis::truePeak(take)) + 1.2);
        miss = std::max(miss, m.d40 ? (targets.minD40Ms - 1000.0 * *m.d40) / 10.0 : 5.0);
        return miss;
    };
}

TakeCheck heardWithin(const HeardTargets& targets) {
    return [=](const std::vector<float>& take) {
        const analysis::ListenerMeasures m = analysis::measureListener(take, kSampleRate);
        if (m.silent) {
            return 100.0;
        }
        double miss = outside(m.tonal5, targets.tonal5) / 0.05;
        miss = std::max(miss, outside(m.flux, targets.flux) / 0.01);
        miss = std::max(miss, outside(m.noiseToToneDb, targets.noiseToToneDb) / 3.0);
        miss = std::max(miss, outside(m.clickFlatnessDb, targets.clickFlatnessDb) / 2.0);
        miss = std::max(miss, outside(m.mfcc2Sd, targets.mfcc2Sd) / 0.2);
        return miss;
    };
}

TakeCheck releaseWithin(const std::vector<float>& press) {
    const analysis::PressMeasures p = analysis::measurePress(press, kSampleRate);
    return [p](const std::vector<float>& take) {
        const analysis::PressMeasures m = analysis::measurePress(take, kSampleRate);
        if (m.silent || p.silent) {
            return 100.0;
        }
        const ReleaseTargets& t = kRelease;
        double miss = outside(m.peakDb - p.peakDb, t.peakRePressDb) / 3.0;
        miss = std::max(miss, outside(m.spectrum.centroidHz, t.centroidHz) / 1000.0);
        miss = std::max(miss, (m.spectrum.centroidHz - p.spectrum.centroidHz) / 1000.0);
        miss = std::max(miss, outside(1000.0 * m.attackSeconds, t.attackMs));
        miss = std::max(miss, 1000.0 * (p.attackSeconds - m.attackSeconds));
        miss = std::max(miss, m.d20 ? outside(1000.0 * *m.d20, t.d20Ms) : 5.0);
        miss = std::max(miss, outside(m.transientsWithin20ms, t.transientsIn20Ms));
        // Faded out from a tail already 40 dB down, as every shipped one-shot is (with 2 dB to
        // spare): the millisecond ending 5 ms before the end.
        const std::span<const float> all(take);
        const std::size_t ms = samplesFor(1.0);
        if (all.size() > 6 * ms) {
            const auto beforeFade = all.subspan(all.size() - 6 * ms, ms);
            miss = std::max(miss, analysis::toDecibels(analysis::samplePeak(beforeFade) /
                                                       analysis::samplePeak(all)) +
                                      42.0);
        }
        return std::max(miss, analysis::toDecibels(analysis::truePeak(take)) + 1.2);
    };
}

TakeCheck clickHeardWithin() {
    return [](const std::vector<float>& take) {
        const analysis::ListenerMeasures m =
            analysis::measureListener(take, kSampleRate, analysis::kClickTail);
        if (m.silent) {
            return 100.0;
        }
        return std::max(outside(m.tonal5, kClickTonal5) / 0.05,
                        outside(m.clickFlatnessDb, kClickFlatnessDb) / 2.0);
    };
}

} // namespace kivo::soundgen
