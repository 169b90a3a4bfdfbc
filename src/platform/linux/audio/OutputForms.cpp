#include "platform/linux/audio/OutputForms.h"

#include <array>

namespace kivo {

namespace {

struct Word {
    std::string_view word;
    OutputForm form;
};

// headphones: at the ear, heard by the wearer only; speakers: a loudspeaker of any size, heard
// in the room.
constexpr std::array<Word, 10> kPortTypes = {{
    {"headphones", OutputForm::headphones},
    {"headset", OutputForm::headphones},
    {"handset", OutputForm::headphones},
    {"earpiece", OutputForm::headphones},
    {"speaker", OutputForm::speakers},
    {"portable", OutputForm::speakers},
    {"hifi", OutputForm::speakers},
    {"car", OutputForm::speakers},
    {"tv", OutputForm::speakers},
    {"handsfree", OutputForm::speakers},
}};

constexpr std::array<Word, 9> kFormFactors = {{
    {"headphone", OutputForm::headphones},
    {"headset", OutputForm::headphones},
    {"handset", OutputForm::headphones},
    {"speaker", OutputForm::speakers},
    {"portable", OutputForm::speakers},
    {"hifi", OutputForm::speakers},
    {"car", OutputForm::speakers},
    {"tv", OutputForm::speakers},
    {"hands-free", OutputForm::speakers},
}};

template <std::size_t N>
OutputForm lookUp(const std::array<Word, N>& words, std::string_view word) {
    for (const Word& entry : words) {
        if (entry.word == word) {
            return entry.form;
        }
    }
    return OutputForm::unknown;
}

// pa_device_port_type_t's cases in order (libpulse 14 and later).
constexpr std::array<std::string_view, 23> kPulsePortTypes = {
    "unknown",  "aux",       "speaker", "headphones", "line",  "mic",     "headset", "handset",
    "earpiece", "spdif",     "hdmi",    "tv",         "radio", "video",   "usb",     "bluetooth",
    "portable", "handsfree", "car",     "hifi",       "phone", "network", "analog",
};

} // namespace

OutputForm outputFormOf(std::string_view portType, std::string_view formFactor) {
    const OutputForm byPort = lookUp(kPortTypes, portType);
    return byPort != OutputForm::unknown ? byPort : lookUp(kFormFactors, formFactor);
}

std::string_view pulsePortTypeName(std::uint32_t type) {
    return type < kPulsePortTypes.size() ? kPulsePortTypes[type] : "unknown";
}

bool isBluetoothDevice(std::string_view bus, std::string_view api) {
    return bus == "bluetooth" || api == "bluez" || api == "bluez5";
}

} // namespace kivo
