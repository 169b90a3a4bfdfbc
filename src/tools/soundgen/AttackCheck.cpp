#include "AttackCheck.h"

#include "Signal.h"
#include "core/audio/analysis/Envelope.h"

#include <algorithm>

namespace kivo::soundgen {

TakeCheck attackWithin(double maxWholeMs, std::optional<double> maxLeadingMs) {
    return [=](const std::vector<float>& take) {
        double miss = 1000.0 * analysis::attackSeconds(take, kSampleRate) - maxWholeMs;
        if (maxLeadingMs) {
            miss = std::max(miss, 1000.0 * analysis::leadingAttackSeconds(take, kSampleRate) -
                                      *maxLeadingMs);
        }
        return miss;
    };
}

} // namespace kivo::soundgen
