#pragma once

// The HapticPerformer of Linux: pulses on haptic touchpads through evdev force feedback.
// Every haptic touchpad present (and every one plugged in later) gets one effect per
// HapticPattern uploaded when it appears; a pulse is then one non-blocking EV_FF write per
// pad. Without a haptic touchpad one line is logged at start and pulses are dropped silently.
// The haptic engine's rate limit stays where it is: this performer plays what it is given.
//
// Threads: main thread only — start, perform, the hot-plug calls and destruction. The
// composition root watches monitorFd() on the main loop and calls handleMonitorEvent().

#include "core/ports/HapticPerformer.h"
#include "core/ports/LogSink.h"
#include "platform/linux/haptics/HapticTouchpad.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct udev;
struct udev_monitor;

namespace kivo::haptics {

struct EvdevHapticPerformerOptions {
    // When set, exactly these nodes are tried and udev is not asked (tests, diagnostics);
    // addDevice adds more. Otherwise the touchpads udev lists (ID_INPUT_TOUCHPAD) are tried,
    // and udev's monitor reports the ones plugged in or removed later.
    std::optional<std::vector<std::string>> devicePaths;
};

class EvdevHapticPerformer final : public HapticPerformer {
public:
    explicit EvdevHapticPerformer(LogSink& log, EvdevHapticPerformerOptions options = {});
    ~EvdevHapticPerformer() override;
    EvdevHapticPerformer(const EvdevHapticPerformer&) = delete;
    EvdevHapticPerformer& operator=(const EvdevHapticPerformer&) = delete;

    // Finds the haptic touchpads and opens the hot-plug monitor. Returns how many are ready.
    std::size_t start();

    // One pulse on every ready pad; a pad that has gone is dropped with one log line.
    void perform(HapticPattern pattern) override;

    // Hot-plug: tries a node (no effect if it is already in use); forgets one.
    bool addDevice(const std::string& devnode);
    void removeDevice(const std::string& devnode);

    // The udev monitor's descriptor (readable when a device came or went), -1 without one.
    int monitorFd() const;
    void handleMonitorEvent();

    std::size_t touchpadCount() const { return touchpads_.size(); }

private:
    std::vector<std::string> listTouchpadNodes();
    void openMonitor();
    void log(const std::string& line);

    LogSink& log_;
    EvdevHapticPerformerOptions options_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::vector<std::unique_ptr<HapticTouchpad>> touchpads_;
};

} // namespace kivo::haptics
