#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace kivo {

// An immutable block of 48 kHz mono float samples, the one format the engine mixes. Buffers are
// created through `create` and are never freed before the process ends, so the render thread
// may hold a bare pointer to one for as long as it likes. Callable from any thread.
class AudioBuffer {
public:
    // Takes the samples; `frameCapacity` is the room the producer asked for (at least the
    // sample count; smaller values are raised to it). Never returns null.
    static const AudioBuffer* create(std::vector<float> samples, std::size_t frameCapacity = 0);

    std::span<const float> samples() const { return samples_; }
    const float* data() const { return samples_.data(); }
    std::size_t frameLength() const { return samples_.size(); }
    std::size_t frameCapacity() const { return frameCapacity_; }
    // Length in seconds at the engine rate.
    double duration() const;

    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;
    ~AudioBuffer() = default;

private:
    AudioBuffer(std::vector<float> samples, std::size_t frameCapacity);
    friend struct AudioBufferArena;

    const std::vector<float> samples_;
    const std::size_t frameCapacity_;
};

} // namespace kivo
