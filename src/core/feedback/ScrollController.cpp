#include "core/feedback/ScrollController.h"

#include "core/audio/library/SoundNames.h"

namespace kivo {

ScrollController::ScrollController(DetentEngine detent, SoundPlayer& audio, HapticEngine& haptics,
                                   const SettingsSnapshot& settings, const QuietWord& quiet)
    : detent_(detent), audio_(audio), haptics_(haptics), settings_(settings), quiet_(quiet) {}

void ScrollController::handle(const ScrollEvent& event) {
    // One locked copy: every field used below belongs to the same settings state.
    const SoundSettings s = settings_.read();

    // Independent pairs: the sound master does not gate pulses, the haptics master no sound.
    const bool soundOn = s.masterEnabled && s.scrollEnabled;
    const bool hapticsOn = s.hapticsEnabled && s.scrollHaptics;
    if (!soundOn && !hapticsOn) {
        // Start afresh when scroll feedback comes back on.
        detent_.reset();
        return;
    }

    const DetentResult result = detent_.process(event);
    if (!result.click) {
        return;
    }
    // Sound first; the pulse may still be dropped by the shared rate limit.
    const QuietFlags quiet = quiet_.load();
    if (soundOn && !quiet.silencesSound(QuietTarget::scroll)) {
        audio_.play(sampleName(s.voice), SoundCategory::scroll, static_cast<float>(s.scrollVolume),
                    static_cast<float>(result.gain));
    }
    if (hapticsOn && !quiet.silencesPulse(QuietTarget::scroll)) {
        haptics_.fire(s.hapticPattern);
    }
}

} // namespace kivo
