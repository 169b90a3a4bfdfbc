#pragma once

#include "core/feedback/DetentEngine.h"
#include "core/feedback/HapticEngine.h"
#include "core/ports/SoundPlayer.h"
#include "core/quiet/QuietFlags.h"
#include "core/settings/SettingsSnapshot.h"

namespace kivo {

// The scroll pipeline: every scroll event of the system passes through `handle`, which reads
// the scroll settings, asks the detent engine whether a detent is due and, for each detent,
// plays the selected voice and then fires a pulse, each only when switched on. Scroll detents
// never play the haptic tick sound. While scrolling is quiet (QuietFlags.h) the detents are still
// counted but make no sound (or no pulse), so the first detent after the quiet ends falls where
// it would have without it.
//
// Threads: `handle` runs on the thread that delivers scroll events (the input thread), one
// event at a time, and is the only caller of the detent engine. It holds the snapshot lock only
// for the copy of the settings; play and fire take their own locks afterwards; the quiet word is
// one atomic load. Creation and destruction belong to the main thread. No allocation when no
// detent is due.
//
// The controller knows no detector: the feedback pipeline hands it the scroll events
// (FeedbackPipeline::wireControllers) and stops the detector before the controller goes away.
class ScrollController {
public:
    // Settings are read from `settings` and the quiet word from `quiet` on every event; every
    // reference must outlive the controller.
    ScrollController(DetentEngine detent, SoundPlayer& audio, HapticEngine& haptics,
                     const SettingsSnapshot& settings, const QuietWord& quiet = neverQuiet());
    ScrollController(const ScrollController&) = delete;
    ScrollController& operator=(const ScrollController&) = delete;

    // Consumes one scroll event. Input thread only.
    void handle(const ScrollEvent& event);

    const DetentEngine& detent() const { return detent_; }

private:
    DetentEngine detent_;
    SoundPlayer& audio_;
    HapticEngine& haptics_;
    const SettingsSnapshot& settings_;
    const QuietWord& quiet_;
};

} // namespace kivo
