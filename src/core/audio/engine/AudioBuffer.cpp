#include "core/audio/engine/AudioBuffer.h"

#include "core/ports/AudioOutput.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kivo {

// Owns every buffer ever made. It is allocated once and never destroyed, so a render thread
// still running during static destruction at exit can never read a freed buffer.
struct AudioBufferArena {
    std::mutex lock;
    std::vector<std::unique_ptr<AudioBuffer>> buffers;

    static AudioBufferArena& instance() {
        static auto* arena = new AudioBufferArena();
        return *arena;
    }

    const AudioBuffer* add(std::vector<float> samples, std::size_t frameCapacity) {
        std::lock_guard guard(lock);
        buffers.emplace_back(new AudioBuffer(std::move(samples), frameCapacity));
        return buffers.back().get();
    }
};

AudioBuffer::AudioBuffer(std::vector<float> samples, std::size_t frameCapacity)
    : samples_(std::move(samples)), frameCapacity_(std::max(frameCapacity, samples_.size())) {}

const AudioBuffer* AudioBuffer::create(std::vector<float> samples, std::size_t frameCapacity) {
    return AudioBufferArena::instance().add(std::move(samples), frameCapacity);
}

double AudioBuffer::duration() const {
    return static_cast<double>(samples_.size()) / kEngineSampleRate;
}

} // namespace kivo
