#pragma once

#include "core/ports/Clock.h"
#include "core/ports/HapticPerformer.h"

#include <mutex>
#include <string>
#include <vector>

namespace kivo {

// A haptic output that writes down every pulse it is asked to perform, with the clock time
// of that moment, instead of moving an actuator: the pulses of a replay.
//
// Threads: perform on the main thread (the haptic engine hops there); pulses() from any thread.
class PulseLog final : public HapticPerformer {
public:
    struct Pulse {
        double time; // clock seconds
        HapticPattern pattern;
    };

    explicit PulseLog(const Clock& clock) : clock_(clock) {}
    void perform(HapticPattern pattern) override;
    std::vector<Pulse> pulses() const;

    // One line per pulse, `{"t":<seconds since origin>,"pattern":<raw value>}`, times to the
    // microsecond.
    std::string toJsonLines(double origin) const;

private:
    const Clock& clock_;
    mutable std::mutex lock_;
    std::vector<Pulse> pulses_; // guarded by lock_
};

} // namespace kivo
