#include "core/input/FirstAvailableInputSource.h"

namespace kivo {

FirstAvailableInputSource::FirstAvailableInputSource(std::vector<InputSource*> sources)
    : sources_(std::move(sources)) {
    for (const InputSource* source : sources_) {
        if (!name_.empty()) {
            name_ += '|';
        }
        name_ += source->name();
    }
}

Result<void> FirstAvailableInputSource::install(InputSink& sink) {
    uninstall();
    if (sources_.empty()) {
        return fail("no input source is built in");
    }
    std::string reasons;
    for (InputSource* source : sources_) {
        const auto installed = source->install(sink);
        if (installed) {
            active_ = source;
            return {};
        }
        if (!reasons.empty()) {
            reasons += "; ";
        }
        reasons += std::string(source->name()) + ": " + installed.error();
    }
    return fail(reasons);
}

int FirstAvailableInputSource::pollFd() const {
    return active_ ? active_->pollFd() : -1;
}

bool FirstAvailableInputSource::dispatch() {
    return active_ && active_->dispatch();
}

void FirstAvailableInputSource::uninstall() {
    if (active_) {
        active_->uninstall();
        active_ = nullptr;
    }
}

const char* FirstAvailableInputSource::activeName() const {
    return active_ ? active_->name() : nullptr;
}

} // namespace kivo
