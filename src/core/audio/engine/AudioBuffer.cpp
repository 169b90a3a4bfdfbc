#include "core/audio/engine/AudioBuffer.h"

#include "core/ports/AudioOutput.h"

#include <algorithm>
#include <utility>

namespace kivo {

std::shared_ptr<const AudioBuffer> AudioBuffer::create(std::vector<float> samples,
                                                       std::size_t frameCapacity) {
    auto storage = std::make_shared<const std::vector<float>>(std::move(samples));
    const std::size_t length = storage->size();
    const float* data = storage->data();
    return std::make_shared<const AudioBuffer>(Made{}, std::move(storage), data, length,
                                               std::max(frameCapacity, length));
}

std::shared_ptr<const AudioBuffer>
AudioBuffer::view(const std::shared_ptr<const AudioBuffer>& whole, std::size_t offset,
                  std::size_t length) {
    const std::size_t start = std::min(offset, whole->length_);
    const std::size_t count = std::min(length, whole->length_ - start);
    return std::make_shared<const AudioBuffer>(Made{}, whole->storage_, whole->data_ + start, count,
                                               count);
}

double AudioBuffer::duration() const {
    return static_cast<double>(length_) / kEngineSampleRate;
}

} // namespace kivo
