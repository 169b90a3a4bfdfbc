#include "core/pipeline/PulseLog.h"

#include "core/settings/Choices.h"

#include <cstdio>

namespace kivo {

void PulseLog::perform(HapticPattern pattern) {
    const double now = clock_.now();
    std::lock_guard guard(lock_);
    pulses_.push_back({now, pattern});
}

std::vector<PulseLog::Pulse> PulseLog::pulses() const {
    std::lock_guard guard(lock_);
    return pulses_;
}

std::string PulseLog::toJsonLines(double origin) const {
    std::string text;
    for (const auto& pulse : pulses()) {
        char line[96];
        std::snprintf(line, sizeof line, "{\"t\":%.6f,\"pattern\":%lld}\n", pulse.time - origin,
                      static_cast<long long>(rawValue(pulse.pattern)));
        text += line;
    }
    return text;
}

} // namespace kivo
