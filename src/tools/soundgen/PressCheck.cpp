#include "PressCheck.h"

#include "Signal.h"
#include "core/audio/analysis/PressMeasures.h"
#include "core/audio/analysis/TruePeak.h"

#include <algorithm>

namespace kivo::soundgen {

namespace {

double outside(double v, const Range& r) {
    return std::max(r.low - v, v - r.high);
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
        if (needTransients) {
            const int count =
                targets.transientWindowMs <= 20.0 ? m.transientsWithin20ms : m.transientsWithin50ms;
            miss = std::max(miss, static_cast<double>(targets.minTransients - count));
        }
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

} // namespace kivo::soundgen
