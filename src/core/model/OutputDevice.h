#pragma once

// The sound devices a sound server offers, as Kivo's output reports them: each sink by its
// stable name (PulseAudio's sink name, PipeWire's node.name — what the outputDevice setting
// keeps, since indexes and ids change whenever a device comes back), what the user reads, what
// kind of device the sound comes out of and whether it is a Bluetooth device.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// What the sound of a device comes out of, by its active port or its form factor.
enum class OutputForm : std::uint8_t {
    unknown,    // nothing says (a virtual sink, a line output, HDMI)
    headphones, // headphones or a headset: heard by the wearer only
    speakers,   // a loudspeaker: heard in the room
};

constexpr std::string_view toString(OutputForm form) {
    switch (form) {
    case OutputForm::unknown:
        return "unknown";
    case OutputForm::headphones:
        return "headphones";
    case OutputForm::speakers:
        return "speakers";
    }
    return "unknown";
}

struct OutputDevice {
    std::string name;        // stable: the sink's name / node.name
    std::string description; // what the user reads ("Built-in Audio Analog Stereo")
    OutputForm form = OutputForm::unknown;
    bool bluetooth = false; // on the Bluetooth bus: its own delay comes on top of Kivo's

    friend bool operator==(const OutputDevice&, const OutputDevice&) = default;
};

// One reading of the server's devices.
struct OutputDevices {
    // False while the output cannot tell (no server reached yet, the server gone, an output
    // that lists no devices): the other fields are then empty.
    bool known = false;
    std::vector<OutputDevice> devices; // every sink, in the server's order
    std::string defaultName;           // the system default; "" when there is none
    std::string current;               // the sink Kivo's stream plays on; "" while unconnected

    // The device of that name, or null.
    const OutputDevice* find(std::string_view name) const {
        for (const OutputDevice& device : devices) {
            if (device.name == name) {
                return &device;
            }
        }
        return nullptr;
    }

    friend bool operator==(const OutputDevices&, const OutputDevices&) = default;
};

// Where a stream asked to play on `chosen` ("" for the system default) belongs: the chosen
// device while it is there, else the default ("" when there is none either).
inline std::string wantedDevice(const OutputDevices& list, std::string_view chosen) {
    if (!chosen.empty() && list.find(chosen) != nullptr) {
        return std::string(chosen);
    }
    return list.defaultName;
}

} // namespace kivo
