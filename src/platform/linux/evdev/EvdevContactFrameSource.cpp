#include "platform/linux/evdev/EvdevContactFrameSource.h"

#include "core/util/MainThread.h"
#include "platform/linux/evdev/EpollWatch.h"
#include "platform/linux/evdev/EvdevDevice.h"
#include "platform/linux/evdev/LogindSessionMonitor.h"
#include "platform/linux/evdev/TouchpadFrameAssembler.h"

#include <libudev.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace kivo::evdev {
namespace {

constexpr std::uint64_t wakeTag = ~std::uint64_t{0};
constexpr std::uint64_t monitorTag = wakeTag - 1;
constexpr std::uint64_t sessionTag = wakeTag - 2;

bool isTouchpad(libevdev* dev) {
    return libevdev_has_event_code(dev, EV_ABS, ABS_MT_SLOT) &&
           libevdev_has_event_code(dev, EV_ABS, ABS_MT_POSITION_X) &&
           libevdev_has_event_code(dev, EV_ABS, ABS_MT_POSITION_Y) &&
           !libevdev_has_property(dev, INPUT_PROP_DIRECT); // touchscreens and tablets
}

TouchpadRange rangeOf(libevdev* dev) {
    const auto* x = libevdev_get_abs_info(dev, ABS_MT_POSITION_X);
    const auto* y = libevdev_get_abs_info(dev, ABS_MT_POSITION_Y);
    return {x->minimum, x->maximum, y->minimum, y->maximum};
}

} // namespace

struct EvdevContactFrameSource::Reader {
    std::unique_ptr<EvdevDevice> device;
    TouchpadFrameAssembler frames;
    int lastCount = 0; // count of the last delivered frame
    std::uint64_t tag = 0;
};

EvdevContactFrameSource::EvdevContactFrameSource(EvdevContactFrameSourceOptions options,
                                                 LogSink* log)
    : options_(std::move(options)), log_(log) {}

EvdevContactFrameSource::~EvdevContactFrameSource() {
    assertMainThread();
    stopDevices();
    if (udev_ != nullptr) {
        udev_unref(udev_);
    }
}

void EvdevContactFrameSource::log(const std::string& line) {
    if (log_ != nullptr) {
        log_->write(line);
    }
}

ContactFrameSource::Availability EvdevContactFrameSource::open() {
    assertMainThread();
    if (options_.devicePaths || udev_ != nullptr) {
        return Availability::available;
    }
    udev_ = udev_new();
    return udev_ != nullptr ? Availability::available : Availability::unavailable;
}

std::optional<std::vector<std::string>> EvdevContactFrameSource::listTouchpads() {
    if (options_.devicePaths) {
        return *options_.devicePaths; // with the paths added while running
    }
    if (udev_ == nullptr) {
        return std::nullopt;
    }
    udev_enumerate* enumerate = udev_enumerate_new(udev_);
    if (enumerate == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> nodes;
    udev_enumerate_add_match_subsystem(enumerate, "input");
    udev_enumerate_add_match_property(enumerate, "ID_INPUT_TOUCHPAD", "1");
    if (udev_enumerate_scan_devices(enumerate) < 0) {
        udev_enumerate_unref(enumerate);
        return std::nullopt;
    }
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
        udev_device* device = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
        if (device == nullptr) {
            continue;
        }
        const char* sysname = udev_device_get_sysname(device);
        const char* devnode = udev_device_get_devnode(device);
        if (devnode != nullptr && sysname != nullptr && std::strncmp(sysname, "event", 5) == 0) {
            nodes.emplace_back(devnode);
        }
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumerate);
    return nodes;
}

std::unique_ptr<EvdevContactFrameSource::Reader>
EvdevContactFrameSource::openTouchpad(const std::string& devnode) {
    auto opened = EvdevDevice::open(devnode);
    if (!opened) {
        log("Touchpad not readable: " + opened.error());
        return nullptr;
    }
    std::unique_ptr<EvdevDevice> device = std::move(*opened);
    if (!isTouchpad(device->handle())) {
        return nullptr; // single-touch or protocol A pads and touchscreens give no frames
    }
    const int slots = libevdev_get_num_slots(device->handle());
    TouchpadFrameAssembler frames(rangeOf(device->handle()), slots);
    frames.loadState(device->handle());
    return std::make_unique<Reader>(Reader{std::move(device), std::move(frames), 0, 0});
}

void EvdevContactFrameSource::openMonitor() {
    if (udev_ == nullptr) {
        return;
    }
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_ == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "input", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        log("Touchpad hot-plug unavailable: udev monitor could not be opened.");
        if (monitor_ != nullptr) {
            udev_monitor_unref(monitor_);
            monitor_ = nullptr;
        }
        return;
    }
    epollWatch(epollFd_, udev_monitor_get_fd(monitor_), monitorTag);
}

std::optional<std::size_t> EvdevContactFrameSource::startDevices(FrameCallback onFrame) {
    assertMainThread();
    stopDevices();
    if (open() != Availability::available) {
        return std::nullopt;
    }
    auto nodes = listTouchpads();
    if (!nodes) {
        return std::nullopt;
    }
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    wake_ = EventFd();
    if (epollFd_ < 0 || !wake_.valid()) {
        stopDevices();
        return std::nullopt;
    }
    epollWatch(epollFd_, wake_.fd(), wakeTag);
    if (!options_.devicePaths) {
        openMonitor();
    }
    openAll(*nodes);
    const std::size_t started = readers_.size();
    watchSession();
    onFrame_ = std::move(onFrame);
    stopping_.store(false);
    thread_ = std::thread([this] { run(); });
    return started; // pads paused for an inactive session count: they deliver once it is active
}

void EvdevContactFrameSource::openAll(const std::vector<std::string>& nodes) {
    for (const auto& node : nodes) {
        const bool known = std::any_of(readers_.begin(), readers_.end(),
                                       [&](const auto& r) { return r->device->devnode() == node; });
        if (known) {
            continue;
        }
        if (auto reader = openTouchpad(node)) {
            watch(*reader);
            readers_.push_back(std::move(reader));
        }
    }
    deviceCount_.store(readers_.size());
}

void EvdevContactFrameSource::watchSession() {
    paused_ = false;
    if (!options_.sessionBus) {
        return;
    }
    auto session = LogindSessionMonitor::open(*options_.sessionBus);
    if (!session) {
        log("Touchpad frames: session activity unknown, pads stay open in the background (" +
            session.error() + ").");
        return;
    }
    session_ = std::move(*session);
    epollWatch(epollFd_, session_->fd(), sessionTag);
    if (!session_->active()) {
        readers_.clear(); // nothing was delivered from them yet
        deviceCount_.store(0);
        paused_ = true;
    }
}

void EvdevContactFrameSource::followSession() {
    auto active = session_ ? session_->process() : std::nullopt;
    if (!active) {
        return;
    }
    if (!*active) {
        while (!readers_.empty()) {
            drop(readers_.size() - 1);
        }
        paused_ = true;
    } else if (paused_) {
        paused_ = false;
        if (auto nodes = listTouchpads()) {
            openAll(*nodes);
        }
    }
}

void EvdevContactFrameSource::stopDevices() {
    assertMainThread();
    if (thread_.joinable()) {
        stopping_.store(true);
        wake_.signal();
        thread_.join();
    }
    readers_.clear();
    session_.reset();
    deviceCount_.store(0);
    onFrame_ = nullptr;
    if (monitor_ != nullptr) {
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
    }
    if (epollFd_ >= 0) {
        ::close(epollFd_);
        epollFd_ = -1;
    }
    wake_ = EventFd::closed();
    std::lock_guard guard(queueLock_);
    queuedPaths_.clear();
}

void EvdevContactFrameSource::addDevicePath(const std::string& path) {
    assertMainThread();
    if (!thread_.joinable()) {
        return;
    }
    {
        std::lock_guard guard(queueLock_);
        queuedPaths_.push_back(path);
    }
    wake_.signal();
}

void EvdevContactFrameSource::watch(Reader& reader) {
    reader.tag = nextTag_++;
    epollWatch(epollFd_, reader.device->fd(), reader.tag);
}

void EvdevContactFrameSource::run() {
    pthread_setname_np(pthread_self(), "kivo-touchpad");
    epoll_event events[16];
    while (!stopping_.load()) {
        followSession(); // also what the bus read while answering a call
        const int n = epoll_wait(epollFd_, events, 16, -1);
        for (int i = 0; i < n && !stopping_.load(); ++i) {
            const auto tag = events[i].data.u64;
            if (tag == wakeTag) {
                wake_.drain();
                takeQueuedPaths();
                continue;
            }
            if (tag == monitorTag) {
                handleMonitor();
                continue;
            }
            if (tag == sessionTag) {
                continue; // followed at the top of the loop
            }
            auto found = std::find_if(readers_.begin(), readers_.end(),
                                      [tag](const auto& r) { return r->tag == tag; });
            if (found == readers_.end()) {
                continue;
            }
            const auto index = static_cast<std::size_t>(found - readers_.begin());
            if ((events[i].events & (EPOLLHUP | EPOLLERR)) != 0 &&
                (events[i].events & EPOLLIN) == 0) {
                drop(index);
            } else {
                readDevice(index);
            }
        }
    }
}

void EvdevContactFrameSource::readDevice(std::size_t index) {
    Reader& reader = *readers_[index];
    const auto result = reader.device->readPending([&](const input_event& event) {
        if (auto frame = reader.frames.feed(event)) {
            deliver(reader, *frame);
        }
    });
    if (result == EvdevDevice::ReadResult::gone) {
        drop(index);
    }
}

void EvdevContactFrameSource::deliver(Reader& reader, const ContactFrame& frame) {
    if (frame.contactCount == 0 && reader.lastCount == 0) {
        return; // nothing touches, and nothing touched before
    }
    reader.lastCount = frame.contactCount;
    if (onFrame_) {
        onFrame_(frame);
    }
}

void EvdevContactFrameSource::drop(std::size_t index) {
    Reader& reader = *readers_[index];
    // A pad unplugged under the fingers ends its contacts, so a gesture in progress is decided.
    deliver(reader, ContactFrame{});
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, reader.device->fd(), nullptr);
    auto gone = std::move(readers_[index]);
    readers_.erase(readers_.begin() + static_cast<std::ptrdiff_t>(index));
    deviceCount_.store(readers_.size()); // counted out before its node closes
}

void EvdevContactFrameSource::takeQueuedPaths() {
    std::vector<std::string> paths;
    {
        std::lock_guard guard(queueLock_);
        paths.swap(queuedPaths_);
    }
    if (options_.devicePaths) {
        // Remembered, so that a session coming back to the front reopens them too.
        options_.devicePaths->insert(options_.devicePaths->end(), paths.begin(), paths.end());
    }
    if (!paused_) {
        openAll(paths);
    }
}

void EvdevContactFrameSource::handleMonitor() {
    udev_device* device = udev_monitor_receive_device(monitor_);
    if (device == nullptr) {
        return;
    }
    const char* action = udev_device_get_action(device);
    const char* devnode = udev_device_get_devnode(device);
    const char* touchpad = udev_device_get_property_value(device, "ID_INPUT_TOUCHPAD");
    if (action != nullptr && devnode != nullptr && std::strcmp(action, "add") == 0 &&
        touchpad != nullptr && std::strcmp(touchpad, "1") == 0) {
        {
            std::lock_guard guard(queueLock_);
            queuedPaths_.emplace_back(devnode);
        }
        takeQueuedPaths();
    }
    // Removal needs no udev event: the node hangs up and reading it fails, which drops it.
    udev_device_unref(device);
}

} // namespace kivo::evdev
