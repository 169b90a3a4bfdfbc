#include "core/feedback/ScrollController.h"

#include "core/settings/Catalog.h"

#include <utility>

namespace kivo {

std::shared_ptr<ScrollController> ScrollController::create(std::shared_ptr<ScrollDetector> detector,
                                                           DetentEngine detent, SoundPlayer& audio,
                                                           HapticEngine& haptics,
                                                           const SettingsSnapshot& settings) {
    ScrollDetector& source = *detector;
    auto controller = std::make_shared<ScrollController>(Passkey{}, std::move(detector), detent,
                                                         audio, haptics, settings);
    // Weak, so the detector (owned by the controller) does not keep the controller alive; the
    // lock keeps it alive for the length of one call if it is being released meanwhile.
    std::weak_ptr<ScrollController> weak = controller;
    source.onScroll = [weak](const ScrollEvent& event) {
        if (const auto self = weak.lock()) {
            self->handle(event);
        }
    };
    return controller;
}

ScrollController::ScrollController(Passkey, std::shared_ptr<ScrollDetector> detector,
                                   DetentEngine detent, SoundPlayer& audio, HapticEngine& haptics,
                                   const SettingsSnapshot& settings)
    : detector_(std::move(detector)), detent_(detent), audio_(audio), haptics_(haptics),
      settings_(settings) {}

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
    if (soundOn) {
        audio_.play(sampleName(s.voice), SoundCategory::scroll, static_cast<float>(s.scrollVolume),
                    static_cast<float>(result.gain));
    }
    if (hapticsOn) {
        haptics_.fire(s.hapticPattern);
    }
}

} // namespace kivo
