#pragma once

#include "core/model/FeedbackKinds.h"

namespace kivo {

// Plays one pulse of the pattern on whatever actuator the machine has (or nothing when it has
// none). Called on the main thread only; the haptic engine hops there first.
class HapticPerformer {
public:
    virtual ~HapticPerformer() = default;
    virtual void perform(HapticPattern pattern) = 0;
};

} // namespace kivo
