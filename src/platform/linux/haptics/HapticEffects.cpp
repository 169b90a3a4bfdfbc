#include "platform/linux/haptics/HapticEffects.h"

#include <cstring>

namespace kivo::haptics {

HapticWaveform waveformFor(HapticPattern pattern) {
    switch (pattern) {
    case HapticPattern::generic:
        return {kWaveformClick, 70};
    case HapticPattern::alignment:
        return {kWaveformRelease, 45};
    case HapticPattern::levelChange:
        return {kWaveformPress, 100};
    }
    return {kWaveformClick, 70};
}

HapticWaveform fallbackWaveform(HapticWaveform waveform) {
    return {kWaveformClick, waveform.intensity};
}

ff_effect makeHapticEffect(HapticWaveform waveform) {
    ff_effect effect{};
    effect.type = FF_HAPTIC;
    effect.id = -1;
    ff_haptic_effect parameters{};
    parameters.hid_usage = waveform.usage;
    parameters.intensity = waveform.intensity;
    parameters.repeat_count = 0;
    parameters.retrigger_period = 0;
    // The system's ff_effect may predate the `haptic` member; the kernel reads the same bytes.
    std::memcpy(&effect.u, &parameters, sizeof(parameters));
    return effect;
}

ff_haptic_effect hapticParameters(const ff_effect& effect) {
    ff_haptic_effect parameters{};
    std::memcpy(&parameters, &effect.u, sizeof(parameters));
    return parameters;
}

} // namespace kivo::haptics
