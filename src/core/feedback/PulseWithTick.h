#pragma once

#include "core/feedback/HapticEngine.h"
#include "core/ports/SoundPlayer.h"
#include "core/settings/SoundSettings.h"

namespace kivo {

// Drag and swipe pulses carry a short tick sound. Fires the settings' pattern; only when the
// haptic engine accepted the pulse and the sound master switch is on does the tick play, so a
// pulse dropped by the rate limit is never heard either. `tickSilenced`: the pulse's kind is
// quiet for sound (QuietFlags), so the pulse comes without its tick. Returns whether the pulse
// was accepted. Called on the input threads; the callee locks take care of themselves.
bool pulseWithTick(HapticEngine& haptics, SoundPlayer& audio, const SoundSettings& settings,
                   bool tickSilenced = false);

} // namespace kivo
