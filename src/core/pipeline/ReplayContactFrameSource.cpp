#include "core/pipeline/ReplayContactFrameSource.h"

namespace kivo {

std::optional<std::size_t> ReplayContactFrameSource::startDevices(FrameCallback onFrame) {
    std::lock_guard guard(lock_);
    onFrame_ = std::move(onFrame);
    return std::size_t{1};
}

void ReplayContactFrameSource::stopDevices() {
    std::lock_guard guard(lock_);
    onFrame_ = nullptr;
}

std::size_t ReplayContactFrameSource::deviceCount() const {
    std::lock_guard guard(lock_);
    return onFrame_ ? 1 : 0;
}

void ReplayContactFrameSource::deliver(const ContactFrame& frame) {
    FrameCallback callback;
    {
        std::lock_guard guard(lock_);
        callback = onFrame_;
    }
    if (callback) {
        callback(frame);
    }
}

} // namespace kivo
