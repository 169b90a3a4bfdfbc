#pragma once

// What each HapticPattern feels like on a haptic touchpad, and the force-feedback effect that
// carries it to the kernel.
//
//   generic      click,   70 %   the everyday detent: a clear, medium tick
//   alignment    release, 45 %   snapping into place: the short, light upstroke, so a run of
//                                detents stays crisp rather than heavy
//   levelChange  press,  100 %   crossing a threshold: the firm downstroke at full strength,
//                                unmistakably different from the other two
//
// Distinct waveforms, not only distinct strengths, because a pad may ignore the intensity; the
// strengths still differ for pads that render every waveform alike. A pad that does not list
// press or release gets a click at the pattern's strength instead (fallbackWaveform).

#include "core/model/FeedbackKinds.h"
#include "platform/linux/haptics/HapticTouchpadAbi.h"

#include <cstdint>

namespace kivo::haptics {

struct HapticWaveform {
    std::uint16_t usage = kWaveformClick; // a waveform usage of the Haptics page
    std::uint16_t intensity = 0;          // percent of the pad's maximum, 0 … 100
};

HapticWaveform waveformFor(HapticPattern pattern);
// The same strength as a click: what a pad that refused `waveform` is offered next.
HapticWaveform fallbackWaveform(HapticWaveform waveform);

// A new FF_HAPTIC effect (id -1: the kernel assigns one) that plays `waveform` once.
ff_effect makeHapticEffect(HapticWaveform waveform);
// The haptic parameters inside an effect (what the kernel reads from the union).
ff_haptic_effect hapticParameters(const ff_effect& effect);

} // namespace kivo::haptics
