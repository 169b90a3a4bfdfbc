#pragma once

#include "core/feedback/HapticEngine.h"
#include "core/ports/Clock.h"
#include "core/ports/SoundPlayer.h"
#include "core/quiet/QuietFlags.h"
#include "core/settings/Choices.h"
#include "core/settings/SettingsSnapshot.h"

namespace kivo {

// Feedback for three-finger swipes: a completed swipe plays the theme's swoosh for its
// direction and fires a pulse with tick; a progress tick during the swipe fires only the pulse
// with its tick, so a long swipe feels like a ratchet. Completed swipes closer than 0.12 s to
// the last accepted one are ignored. Swipes while gestures are quiet (QuietFlags.h) still count
// for that spacing but make no sound (or no pulse).
//
// Threads: `handle` and `progressTick` run on the multitouch callback thread, one at a time;
// lastFire is touched by no other thread and has no lock. The snapshot lock is held only for
// its copy; the quiet word is one atomic load.
class GestureController {
public:
    // Completed swipes at most this many seconds after the last accepted one are ignored.
    static constexpr double kMinSwipeSpacing = 0.12;
    // How far a sideways swoosh travels each way from the middle while it plays (spatial
    // sound): from −0.8 to +0.8 for a swipe to the right, the reverse to the left.
    static constexpr float kSwooshTravel = 0.8F;

    GestureController(const Clock& clock, SoundPlayer& audio, HapticEngine& haptics,
                      const SettingsSnapshot& settings, const QuietWord& quiet = neverQuiet());
    GestureController(const GestureController&) = delete;
    GestureController& operator=(const GestureController&) = delete;

    // Consumes one completed swipe.
    void handle(GestureDirection direction);
    // Consumes one progress tick (spaced by the detector; the pulse limit applies on top).
    void progressTick();

    double lastFire() const { return lastFire_; } // clock time of the last accepted swipe

private:
    const Clock& clock_;
    SoundPlayer& audio_;
    HapticEngine& haptics_;
    const SettingsSnapshot& settings_;
    const QuietWord& quiet_;
    double lastFire_ = 0.0;
};

// Where a swoosh sounds: sideways swipes move across in their direction, up and down stay in the
// middle (the speakers have no height).
Placement swooshPlacement(GestureDirection direction);

} // namespace kivo
