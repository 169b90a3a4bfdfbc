#pragma once

// The kernel interface of haptic touchpads (Linux 6.18): a touchpad node that carries
// INPUT_PROP_HAPTIC_TOUCHPAD and takes FF_HAPTIC force-feedback effects, each naming one
// waveform of the HID Haptics page's Simple Haptic Controller. Debian 12's kernel headers
// predate it, so exactly the missing names are defined here, each only where the system's
// headers lack it; with newer headers the system's definitions are used unchanged.

#include <linux/input.h>

#include <cstdint>

#ifndef INPUT_PROP_HAPTIC_TOUCHPAD
#define INPUT_PROP_HAPTIC_TOUCHPAD 0x07 /* is a haptic touchpad */
#endif

#ifndef FF_HAPTIC
#define FF_HAPTIC 0x4f

// The effect's parameters, carried in the union `u` of struct ff_effect (member `haptic` in
// the newer headers; written there byte for byte here, see HapticEffects.cpp).
//   hid_usage: the waveform's usage on the Haptics page (below)
//   vendor_id, vendor_waveform_page: only for vendor-defined waveforms
//   intensity: strength in percent of the device's maximum
//   repeat_count: how often the waveform is retriggered after the first play
//   retrigger_period: time between retriggers, in milliseconds
struct ff_haptic_effect {
    __u16 hid_usage;
    __u16 vendor_id;
    __u8 vendor_waveform_page;
    __u16 intensity;
    __u16 repeat_count;
    __u16 retrigger_period;
};
#endif

namespace kivo::haptics {

// Waveform usages of the Haptics page (0x0E) that every Simple Haptic Controller may list.
inline constexpr std::uint16_t kWaveformNone = 0x1001;
inline constexpr std::uint16_t kWaveformStop = 0x1002;
inline constexpr std::uint16_t kWaveformClick = 0x1003;
inline constexpr std::uint16_t kWaveformBuzzContinuous = 0x1004;
inline constexpr std::uint16_t kWaveformRumbleContinuous = 0x1005;
inline constexpr std::uint16_t kWaveformPress = 0x1006;
inline constexpr std::uint16_t kWaveformRelease = 0x1007;

static_assert(sizeof(ff_haptic_effect) <= sizeof(ff_effect::u),
              "the haptic parameters must fit the effect union");

} // namespace kivo::haptics
