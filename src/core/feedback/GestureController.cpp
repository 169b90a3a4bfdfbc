#include "core/feedback/GestureController.h"

#include "core/audio/library/SoundNames.h"
#include "core/feedback/PulseWithTick.h"
#include "core/util/Intervals.h"

namespace kivo {

GestureController::GestureController(const Clock& clock, SoundPlayer& audio, HapticEngine& haptics,
                                     const SettingsSnapshot& settings, const QuietWord& quiet)
    : clock_(clock), audio_(audio), haptics_(haptics), settings_(settings), quiet_(quiet) {}

Placement swooshPlacement(GestureDirection direction) {
    switch (direction) {
    case GestureDirection::left:
        return Placement::moving(GestureController::kSwooshTravel,
                                 -GestureController::kSwooshTravel);
    case GestureDirection::right:
        return Placement::moving(-GestureController::kSwooshTravel,
                                 GestureController::kSwooshTravel);
    case GestureDirection::up:
    case GestureDirection::down:
        break;
    }
    return Placement::at(0.0F);
}

void GestureController::handle(GestureDirection direction) {
    const double now = clock_.now();
    if (elapsedAtMost(now - lastFire_, kMinSwipeSpacing)) {
        return;
    }
    // Before the settings are looked at: an accepted swipe that produces no output still
    // blocks the next 0.12 s.
    lastFire_ = now;

    const SoundSettings s = settings_.read();
    const QuietFlags quiet = quiet_.load();
    const bool soundQuiet = quiet.silencesSound(QuietTarget::gesture);
    if (s.masterEnabled && s.gestureEnabled && !soundQuiet) {
        audio_.play(sampleName(s.gestureTheme, direction), SoundCategory::gesture,
                    static_cast<float>(s.gestureVolume), 1.0F, swooshPlacement(direction));
    }
    // gestureEnabled does not gate the tick; the sound master does (inside pulseWithTick).
    if (s.hapticsEnabled && s.gestureHaptics && !quiet.silencesPulse(QuietTarget::gesture)) {
        pulseWithTick(haptics_, audio_, s, soundQuiet);
    }
}

void GestureController::progressTick() {
    const SoundSettings s = settings_.read();
    const QuietFlags quiet = quiet_.load();
    if (s.hapticsEnabled && s.gestureHaptics && !quiet.silencesPulse(QuietTarget::gesture)) {
        pulseWithTick(haptics_, audio_, s, quiet.silencesSound(QuietTarget::gesture));
    }
}

} // namespace kivo
