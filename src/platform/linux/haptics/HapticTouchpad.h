#pragma once

// One haptic touchpad, opened for force feedback only: write-only, non-blocking, never read
// and never grabbed (reading the same pad for input goes through its own read-only file).
// Opening uploads one effect per HapticPattern; play sends one EV_FF event; destruction
// removes the effects and closes the file.
//
// Threads: main thread only (the haptic performer's).

#include "core/model/FeedbackKinds.h"
#include "core/util/Result.h"

#include <array>
#include <memory>
#include <string>

namespace kivo::haptics {

class HapticTouchpad {
public:
    enum class Probe {
        ready,     // a haptic touchpad with all three effects uploaded
        notHaptic, // no INPUT_PROP_HAPTIC_TOUCHPAD or no FF_HAPTIC: not ours to pulse
        refused,   // a haptic touchpad that could not be opened or refused an upload
    };
    struct Opened {
        Probe probe = Probe::notHaptic;
        std::unique_ptr<HapticTouchpad> touchpad; // set exactly when probe is ready
        std::string reason;                       // why it was refused (one phrase)
    };
    static Opened open(const std::string& devnode);

    ~HapticTouchpad();
    HapticTouchpad(const HapticTouchpad&) = delete;
    HapticTouchpad& operator=(const HapticTouchpad&) = delete;

    enum class Play {
        played,
        busy, // the kernel's queue was full (EAGAIN): this pulse is lost, the pad stays
        gone, // unplugged or failed: drop the pad
    };
    // One write of one EV_FF event; never blocks.
    Play play(HapticPattern pattern);

    const std::string& devnode() const { return devnode_; }
    const std::string& name() const { return name_; }

private:
    HapticTouchpad(int fd, std::string devnode, std::string name)
        : fd_(fd), devnode_(std::move(devnode)), name_(std::move(name)) {}
    // Uploads the pattern's effect (or a click where the pad lacks its waveform); a refusal is
    // the kernel's reason.
    Result<void> upload(HapticPattern pattern);

    int fd_;
    std::string devnode_;
    std::string name_;
    std::array<int, 3> effectIds_{-1, -1, -1}; // by HapticPattern raw value
};

const char* toString(HapticTouchpad::Probe probe);
const char* toString(HapticTouchpad::Play play);

} // namespace kivo::haptics
