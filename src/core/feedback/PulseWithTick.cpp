#include "core/feedback/PulseWithTick.h"

#include "core/audio/library/SoundNames.h"

namespace kivo {

bool pulseWithTick(HapticEngine& haptics, SoundPlayer& audio, const SoundSettings& settings,
                   bool tickSilenced) {
    if (!haptics.fire(settings.hapticPattern)) {
        return false;
    }
    if (settings.masterEnabled && !tickSilenced) {
        audio.play(sampleName(settings.hapticTickSound), SoundCategory::hapticTick,
                   static_cast<float>(settings.hapticTickVolume), 1.0F);
    }
    return true;
}

} // namespace kivo
