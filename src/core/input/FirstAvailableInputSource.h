#pragma once

#include "core/ports/InputSource.h"

#include <string>
#include <vector>

namespace kivo {

// Tries its sources in order and keeps the first that installs: the evdev devices first (they
// work on X11 and Wayland alike), the X11 server's raw events when no device is readable.
// Threads: as InputSource (the detector's input thread); activeName from the same thread or
// after start/stop have handed over.
class FirstAvailableInputSource final : public InputSource {
public:
    // The sources must outlive this one. An empty list never installs.
    explicit FirstAvailableInputSource(std::vector<InputSource*> sources);

    const char* name() const override { return name_.c_str(); }
    Result<void> install(InputSink& sink) override;
    int pollFd() const override;
    bool dispatch() override;
    void uninstall() override;

    // The installed source's name, or nullptr while none is installed.
    const char* activeName() const;

private:
    std::vector<InputSource*> sources_;
    std::string name_; // "evdev|xinput2"
    InputSource* active_ = nullptr;
};

} // namespace kivo
