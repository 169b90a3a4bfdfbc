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

bool FirstAvailableInputSource::install(InputSink& sink, std::string& whyNot) {
    uninstall();
    std::string reasons;
    for (InputSource* source : sources_) {
        std::string why;
        if (source->install(sink, why)) {
            active_ = source;
            return true;
        }
        if (!reasons.empty()) {
            reasons += "; ";
        }
        reasons += std::string(source->name()) + ": " + why;
    }
    whyNot = sources_.empty() ? std::string("no input source is built in") : reasons;
    return false;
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
