#pragma once

#include "core/ports/ContactFrameSource.h"
#include "core/ports/LogSink.h"
#include "core/util/EventFd.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct udev;
struct udev_monitor;

namespace kivo::evdev {

class LogindSessionMonitor;

struct EvdevContactFrameSourceOptions {
    // When set, exactly these nodes are read and udev is not asked (tests, diagnostics);
    // addDevicePath adds more while running. Otherwise the touchpads udev lists
    // (ID_INPUT_TOUCHPAD) are read, and touchpads plugged in later join through udev's monitor.
    std::optional<std::vector<std::string>> devicePaths;
    // Where logind is asked whether this session is the active one: empty for the system bus,
    // or a D-Bus address; none to read the pads whatever session is in front.
    std::optional<std::string> sessionBus = std::string();
};

// Contact frames of the machine's touchpads, read with libevdev (multitouch protocol B), one
// frame per SYN_REPORT (see TouchpadFrameAssembler). Nodes are opened read-only, never grabbed.
//
// Threads: open, startDevices, stopDevices, addDevicePath and the destructor run on the main
// thread; deviceCount on any thread. Frames are delivered on the source's own reader thread
// ("kivo-touchpad"), which also follows devices coming and going, and closes every pad while
// another session is in front (logind), reopening them when this one is active again.
// stopDevices joins it.
class EvdevContactFrameSource final : public ContactFrameSource {
public:
    explicit EvdevContactFrameSource(EvdevContactFrameSourceOptions options = {},
                                     LogSink* log = nullptr);
    ~EvdevContactFrameSource() override;
    EvdevContactFrameSource(const EvdevContactFrameSource&) = delete;
    EvdevContactFrameSource& operator=(const EvdevContactFrameSource&) = delete;

    Availability open() override;
    std::optional<std::size_t> startDevices(FrameCallback onFrame) override;
    void stopDevices() override;
    std::size_t deviceCount() const override { return deviceCount_.load(); }

    // While devices run: reads one more node (path mode's hot-plug). Main thread.
    void addDevicePath(const std::string& path);

private:
    struct Reader;

    std::unique_ptr<Reader> openTouchpad(const std::string& devnode);
    std::optional<std::vector<std::string>> listTouchpads();
    void openMonitor();
    void run();
    void watch(Reader& reader);
    void readDevice(std::size_t index);
    void drop(std::size_t index);
    void handleMonitor();
    void takeQueuedPaths();
    void openAll(const std::vector<std::string>& nodes);
    void watchSession();
    void followSession();
    void deliver(Reader& reader, const ContactFrame& frame);
    void log(const std::string& line);

    EvdevContactFrameSourceOptions options_;
    LogSink* log_;
    udev* udev_ = nullptr;

    // Owned by the reader thread while it runs, by the main thread otherwise.
    FrameCallback onFrame_;
    std::vector<std::unique_ptr<Reader>> readers_;
    udev_monitor* monitor_ = nullptr;
    std::unique_ptr<LogindSessionMonitor> session_;
    bool paused_ = false; // the session is in the background: no pad is open
    int epollFd_ = -1;
    EventFd wake_ = EventFd::closed(); // stop and new-device requests to the reader thread
    std::uint64_t nextTag_ = 1;        // epoll tags of the readers
    std::thread thread_;

    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> deviceCount_{0};
    std::mutex queueLock_; // guards queuedPaths_
    std::vector<std::string> queuedPaths_;
};

} // namespace kivo::evdev
