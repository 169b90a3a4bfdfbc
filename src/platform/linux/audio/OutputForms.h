#pragma once

// What a sink's sound comes out of, read from what the sound servers say about it: the type of
// its active port (PulseAudio's port type; the "port.type" of PipeWire's active route, which
// uses the same words) and the device's form factor (PulseAudio's device.form_factor,
// PipeWire's device.form-factor). Shared by the libpulse and the PipeWire outputs, so both sort
// a device the same way.
//
// Threads: pure functions, callable anywhere.

#include "core/model/OutputDevice.h"

#include <cstdint>
#include <string_view>

namespace kivo {

// The port type decides where it says something ("headphones", "headset", "speaker", ...);
// otherwise the form factor ("headphone", "headset", "speaker", "hifi", ...); otherwise
// unknown. Port types and form factors that say nothing about who hears the sound (a line
// output, HDMI, "internal", "computer") give unknown.
OutputForm outputFormOf(std::string_view portType, std::string_view formFactor);

// PulseAudio's port type (pa_device_port_type_t) in PipeWire's words: 3 is "headphones"; an
// unknown number is "unknown".
std::string_view pulsePortTypeName(std::uint32_t type);

// Whether a device is on the Bluetooth bus: device.bus "bluetooth", or the Bluetooth API of
// either server (device.api "bluez" on PulseAudio, "bluez5" on PipeWire).
bool isBluetoothDevice(std::string_view bus, std::string_view api);

} // namespace kivo
