#include "core/audio/engine/AudioBuffer.h"

#include "core/ports/AudioOutput.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kivo {

std::shared_ptr<const AudioBuffer> AudioBuffer::create(std::vector<float> samples,
                                                       std::size_t frameCapacity) {
    auto storage = std::make_shared<const std::vector<float>>(std::move(samples));
    const std::size_t length = storage->size();
    Samples kept{storage, length * sizeof(float), length > 0 ? storage->data() : nullptr, nullptr};
    return std::make_shared<const AudioBuffer>(Made{}, std::move(kept), length,
                                               std::max(frameCapacity, length));
}

std::shared_ptr<const AudioBuffer> AudioBuffer::createPcm16(std::vector<std::int16_t> samples,
                                                            std::size_t frameCapacity) {
    auto storage = std::make_shared<const std::vector<std::int16_t>>(std::move(samples));
    const std::size_t length = storage->size();
    Samples kept{storage, length * sizeof(std::int16_t), nullptr,
                 length > 0 ? storage->data() : nullptr};
    return std::make_shared<const AudioBuffer>(Made{}, std::move(kept), length,
                                               std::max(frameCapacity, length));
}

std::shared_ptr<const AudioBuffer> AudioBuffer::createSmallest(std::vector<float> samples,
                                                               std::size_t frameCapacity) {
    std::vector<std::int16_t> integers;
    integers.reserve(samples.size());
    for (const float value : samples) {
        const float scaled = value * 32768.0F; // exact: a power of two
        const bool exact = scaled >= -32768.0F && scaled <= 32767.0F &&
                           std::nearbyint(scaled) == scaled &&
                           !(value == 0.0F && std::signbit(value));
        if (!exact) {
            return create(std::move(samples), frameCapacity);
        }
        integers.push_back(static_cast<std::int16_t>(scaled));
    }
    return createPcm16(std::move(integers), frameCapacity);
}

std::shared_ptr<const AudioBuffer>
AudioBuffer::view(const std::shared_ptr<const AudioBuffer>& whole, std::size_t offset,
                  std::size_t length) {
    const std::size_t start = std::min(offset, whole->length_);
    const std::size_t count = std::min(length, whole->length_ - start);
    Samples kept{whole->storage_, whole->storageBytes_,
                 whole->floats_ != nullptr && count > 0 ? whole->floats_ + start : nullptr,
                 whole->pcm16_ != nullptr && count > 0 ? whole->pcm16_ + start : nullptr};
    return std::make_shared<const AudioBuffer>(Made{}, std::move(kept), count, count);
}

std::vector<float> AudioBuffer::toFloats() const {
    std::vector<float> out(length_);
    for (std::size_t i = 0; i < length_; ++i) {
        out[i] = sample(i);
    }
    return out;
}

double AudioBuffer::duration() const {
    return static_cast<double>(length_) / kEngineSampleRate;
}

} // namespace kivo
