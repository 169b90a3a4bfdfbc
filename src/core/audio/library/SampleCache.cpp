#include "core/audio/library/SampleCache.h"

#include <utility>

namespace kivo {

std::shared_ptr<const AudioBuffer> toAudioBuffer(PcmBuffer buffer) {
    if (buffer.channels.empty()) {
        return AudioBuffer::create({});
    }
    std::vector<float> samples = std::move(buffer.channels.front());
    samples.resize(buffer.frameLength);
    return AudioBuffer::createSmallest(std::move(samples), buffer.frameCapacity);
}

} // namespace kivo
