#pragma once

#include "core/ports/InputSource.h"
#include "core/ports/LogSink.h"
#include "core/util/EventFd.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct libinput;
struct libinput_device;
struct libinput_event;
struct udev;

namespace kivo::evdev {

class EvdevDevice;
class LogindSessionMonitor;

struct EvdevInputSourceOptions {
    std::string seat = "seat0";
    // When set, libinput's path backend reads exactly these nodes instead of the udev seat
    // (tests, diagnostics); addDevicePath adds more while installed.
    std::optional<std::vector<std::string>> devicePaths;
    // Where logind is asked whether this session is the active one: empty for the system bus,
    // or a D-Bus address; none to hear the devices whatever session is in front.
    std::optional<std::string> sessionBus = std::string();
};

// The desktop's input read from the evdev devices: libinput on the udev seat for scroll,
// pointer buttons and motion (it follows udev's hot-plug by itself), and one libevdev reader
// per keyboard for every key, because libinput drops the kernel's auto-repeat events (value 2)
// that the typing sounds need. The readers follow libinput's device added / removed events.
// Every node is opened read-only and never grabbed; libinput's request for read-write access is
// not honoured, since Kivo only listens.
//
// Events keep libinput's conventions: scroll values positive down / right, wheel v120 with 120
// per notch (a wheel turned away from the user gives -120), the zero-valued terminating event of
// finger and continuous scrolling sent as a stop.
//
// Threads: install, pollFd, dispatch, uninstall and addDevicePath on the detector's input
// thread only; requestSuspend / requestResume and name on any thread.
class EvdevInputSource final : public InputSource {
public:
    explicit EvdevInputSource(EvdevInputSourceOptions options = {}, LogSink* log = nullptr);
    ~EvdevInputSource() override;
    EvdevInputSource(const EvdevInputSource&) = delete;
    EvdevInputSource& operator=(const EvdevInputSource&) = delete;

    const char* name() const override { return "evdev"; }
    Result<void> install(InputSink& sink) override;
    int pollFd() const override { return epollFd_; }
    bool dispatch() override;
    void uninstall() override;

    // Path mode, while installed: reads one more node, as if it had been plugged in.
    bool addDevicePath(const std::string& path);

    // The session went inactive / active again (another user's or the greeter's input is not
    // ours to hear). libinput closes every device while suspended and reopens them on resume;
    // the keyboard readers follow. Applied on the input thread at its next dispatch. logind's
    // own reports (see sessionBus) do the same; the latest request or report wins.
    void requestSuspend();
    void requestResume();

    // Opens the nodes for libinput; public for libinput's C callbacks only.
    int openForLibinput(const char* path);
    void closeForLibinput(int fd);
    void logLibinput(const char* line);

private:
    struct KeyboardReader;

    void log(const std::string& line);
    void handle(libinput_event* event);
    void deviceAdded(libinput_device* device);
    void deviceRemoved(libinput_device* device);
    void readKeyboard(std::uint64_t tag, std::uint32_t epollEvents);
    void applySessionRequest();
    void setSuspended(bool suspended);
    void watchSession();
    void wake();
    void closeAll();

    EvdevInputSourceOptions options_;
    LogSink* log_;

    // Input thread state.
    InputSink* sink_ = nullptr;
    udev* udev_ = nullptr;
    libinput* libinput_ = nullptr;
    int epollFd_ = -1;
    int nodesOpen_ = 0; // nodes libinput holds open
    bool suspended_ = false;
    InputDeviceId nextDeviceId_ = 1;
    std::map<std::uint64_t, std::unique_ptr<KeyboardReader>> keyboards_; // by epoll tag
    std::map<InputDeviceId, std::pair<double, double>> absolutePositions_;
    std::unique_ptr<LogindSessionMonitor> session_;

    // Shared with requestSuspend / requestResume.
    std::mutex controlLock_;              // guards control_ (replaced at install and uninstall)
    EventFd control_ = EventFd::closed(); // wakes the input thread for a session change
    std::atomic<int> sessionRequest_{0};
};

} // namespace kivo::evdev
