#pragma once

#include "core/feedback/DetentEngine.h"
#include "core/feedback/HapticEngine.h"
#include "core/ports/ScrollDetector.h"
#include "core/ports/SoundPlayer.h"
#include "core/settings/SettingsSnapshot.h"

#include <memory>

namespace kivo {

// The scroll pipeline: every scroll event of the system passes through `handle`, which reads
// the scroll settings, asks the detent engine whether a detent is due and, for each detent,
// plays the selected voice and then fires a pulse, each only when switched on. Scroll detents
// never play the haptic tick sound.
//
// Threads: `handle` runs on the thread that delivers scroll events (the input thread), one
// event at a time, and is the only caller of the detent engine. It holds the snapshot lock only
// for the copy of the settings; play and fire take their own locks afterwards. Creation and
// destruction belong to the main thread. No allocation when no detent is due.
class ScrollController {
    struct Passkey {};

public:
    // Creates the controller and points `detector->onScroll` at it, replacing any callback
    // installed before. The callback holds the controller weakly: once the controller is
    // destroyed, events that still arrive do nothing. Settings are read from `settings` (the
    // application passes SettingsSnapshot::shared()).
    static std::shared_ptr<ScrollController> create(std::shared_ptr<ScrollDetector> detector,
                                                    DetentEngine detent, SoundPlayer& audio,
                                                    HapticEngine& haptics,
                                                    const SettingsSnapshot& settings);

    ScrollController(Passkey, std::shared_ptr<ScrollDetector> detector, DetentEngine detent,
                     SoundPlayer& audio, HapticEngine& haptics, const SettingsSnapshot& settings);
    ScrollController(const ScrollController&) = delete;
    ScrollController& operator=(const ScrollController&) = delete;

    // Consumes one scroll event. Input thread only.
    void handle(const ScrollEvent& event);

    const DetentEngine& detent() const { return detent_; }
    ScrollDetector& detector() const { return *detector_; }

private:
    std::shared_ptr<ScrollDetector> detector_;
    DetentEngine detent_;
    SoundPlayer& audio_;
    HapticEngine& haptics_;
    const SettingsSnapshot& settings_;
};

} // namespace kivo
