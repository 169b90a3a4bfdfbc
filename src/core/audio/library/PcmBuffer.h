#pragma once

// Decoded audio as the sample library hands it around: 32-bit float, non-interleaved, one
// vector per channel. Plain value; built on a loading thread and then handed to the player,
// which never changes it again.

#include <cstdint>
#include <vector>

namespace kivo {

// A float, non-interleaved layout described by its rate and channel count.
struct AudioFormat {
    double sampleRate = 0.0; // frames per second
    std::uint32_t channelCount = 0;

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// Every cached buffer is in this format: 48 kHz, one channel.
inline constexpr AudioFormat kCanonicalFormat{48000.0, 1};

struct PcmBuffer {
    AudioFormat format;
    std::uint32_t frameCapacity = 0; // frames the buffer was made to hold
    std::uint32_t frameLength = 0;   // frames that hold sound (<= frameCapacity)
    // channelCount vectors of frameCapacity samples each; frames past frameLength are zero.
    std::vector<std::vector<float>> channels;

    // An all-zero buffer with `capacity` frames room and no valid frames yet.
    static PcmBuffer make(AudioFormat format, std::uint32_t capacity) {
        PcmBuffer buffer;
        buffer.format = format;
        buffer.frameCapacity = capacity;
        buffer.channels.assign(format.channelCount, std::vector<float>(capacity, 0.0F));
        return buffer;
    }
};

} // namespace kivo
