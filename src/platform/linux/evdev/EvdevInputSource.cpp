#include "platform/linux/evdev/EvdevInputSource.h"

#include "platform/linux/evdev/EpollWatch.h"
#include "platform/linux/evdev/EvdevDevice.h"
#include "platform/linux/evdev/LogindSessionMonitor.h"
#include "platform/linux/evdev/ReadOnlyNode.h"

#include <libinput.h>
#include <libudev.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kivo::evdev {
namespace {

constexpr std::uint64_t libinputTag = 0;
constexpr std::uint64_t controlTag = 1;
constexpr std::uint64_t sessionTag = 2;
constexpr std::uint64_t firstKeyboardTag = 3;

constexpr int sessionNone = 0;
constexpr int sessionSuspend = 1;
constexpr int sessionResume = 2;

// Absolute pointers (tablets, some virtual machines) move in a nominal screen of this size;
// the detector only needs deltas in pixel-like units.
constexpr double nominalWidth = 1920.0;
constexpr double nominalHeight = 1080.0;

int openRestricted(const char* path, int /*flags: read-write requested, read-only given*/,
                   void* user) {
    return static_cast<EvdevInputSource*>(user)->openForLibinput(path);
}

void closeRestricted(int fd, void* user) {
    static_cast<EvdevInputSource*>(user)->closeForLibinput(fd);
}

const libinput_interface libinputInterface = {openRestricted, closeRestricted};

void logHandler(libinput* li, libinput_log_priority, const char* format, va_list args) {
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    line[std::strcspn(line, "\n")] = '\0';
    static_cast<EvdevInputSource*>(libinput_get_user_data(li))->logLibinput(line);
}

// Pointer and joystick buttons travel through libinput; the keyboard readers pass on keys only.
bool isButton(unsigned code) {
    return (code >= BTN_MISC && code < KEY_OK) || (code >= BTN_DPAD_UP && code <= BTN_DPAD_RIGHT) ||
           code >= BTN_TRIGGER_HAPPY;
}

InputDeviceId idOf(libinput_device* device) {
    return static_cast<InputDeviceId>(
        reinterpret_cast<std::uintptr_t>(libinput_device_get_user_data(device)));
}

ScrollSourceKind sourceOf(libinput_event_type type) {
    switch (type) {
    case LIBINPUT_EVENT_POINTER_SCROLL_FINGER:
        return ScrollSourceKind::finger;
    case LIBINPUT_EVENT_POINTER_SCROLL_CONTINUOUS:
        return ScrollSourceKind::continuous;
    default:
        return ScrollSourceKind::wheel;
    }
}

RawScroll scrollOf(libinput_event_pointer* pointer, libinput_event_type type) {
    RawScroll scroll;
    scroll.device = idOf(libinput_event_get_device(libinput_event_pointer_get_base_event(pointer)));
    scroll.source = sourceOf(type);
    bool anyAxis = false;
    bool allZero = true;
    const std::pair<libinput_pointer_axis, double RawScroll::*> axes[] = {
        {LIBINPUT_POINTER_AXIS_SCROLL_VERTICAL, &RawScroll::vertical},
        {LIBINPUT_POINTER_AXIS_SCROLL_HORIZONTAL, &RawScroll::horizontal},
    };
    for (auto [axis, field] : axes) {
        if (libinput_event_pointer_has_axis(pointer, axis) == 0) {
            continue;
        }
        anyAxis = true;
        scroll.*field = libinput_event_pointer_get_scroll_value(pointer, axis);
        allZero = allZero && scroll.*field == 0.0;
        if (scroll.source == ScrollSourceKind::wheel) {
            const double v120 = libinput_event_pointer_get_scroll_value_v120(pointer, axis);
            (axis == LIBINPUT_POINTER_AXIS_SCROLL_VERTICAL ? scroll.v120Vertical
                                                           : scroll.v120Horizontal) = v120;
        }
    }
    // libinput ends finger and continuous scrolling with one event whose axes are all 0.
    scroll.stop = scroll.source != ScrollSourceKind::wheel && anyAxis && allZero;
    return scroll;
}

} // namespace

struct EvdevInputSource::KeyboardReader {
    InputDeviceId device = 0;
    libinput_device* owner = nullptr;
    std::unique_ptr<EvdevDevice> node;
};

EvdevInputSource::EvdevInputSource(EvdevInputSourceOptions options, LogSink* log)
    : options_(std::move(options)), log_(log) {}

EvdevInputSource::~EvdevInputSource() {
    closeAll();
}

int EvdevInputSource::openForLibinput(const char* path) {
    const int fd = openNodeReadOnly(path);
    if (fd >= 0) {
        ++nodesOpen_;
    }
    return fd;
}

void EvdevInputSource::closeForLibinput(int fd) {
    --nodesOpen_;
    ::close(fd);
}

void EvdevInputSource::logLibinput(const char* line) {
    log(std::string("libinput: ") + line);
}

void EvdevInputSource::log(const std::string& line) {
    if (log_ != nullptr) {
        log_->write(line);
    }
}

Result<void> EvdevInputSource::install(InputSink& sink) {
    closeAll();
    nodesOpen_ = 0;
    suspended_ = false;
    if (options_.devicePaths) {
        libinput_ = libinput_path_create_context(&libinputInterface, this);
    } else {
        udev_ = udev_new();
        if (udev_ == nullptr) {
            return fail("udev is unavailable");
        }
        libinput_ = libinput_udev_create_context(&libinputInterface, this, udev_);
    }
    if (libinput_ == nullptr) {
        Failure failed = fail("libinput could not create a context");
        closeAll();
        return failed;
    }
    libinput_log_set_handler(libinput_, logHandler);
    libinput_log_set_priority(libinput_, LIBINPUT_LOG_PRIORITY_ERROR);
    if (options_.devicePaths) {
        for (const auto& path : *options_.devicePaths) {
            libinput_path_add_device(libinput_, path.c_str());
        }
    } else if (libinput_udev_assign_seat(libinput_, options_.seat.c_str()) != 0) {
        Failure failed = fail("libinput could not read seat " + options_.seat);
        closeAll();
        return failed;
    }
    if (nodesOpen_ ==
        0) { // nodes libinput opened and let go again (not input devices) do not count
        // Nothing readable: let another source (the X server's) take over.
        Failure failed = fail("no input device of " + options_.seat + " is readable by this user");
        closeAll();
        return failed;
    }
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    {
        std::lock_guard guard(controlLock_);
        control_ = EventFd();
    }
    if (epollFd_ < 0 || !control_.valid()) {
        Failure failed = fail(std::string("epoll: ") + std::strerror(errno));
        closeAll();
        return failed;
    }
    epollWatch(epollFd_, libinput_get_fd(libinput_), libinputTag);
    epollWatch(epollFd_, control_.fd(), controlTag);
    sink_ = &sink;
    watchSession();
    // libinput has queued the devices it found; the first dispatch must run without input.
    wake();
    return {};
}

void EvdevInputSource::wake() {
    std::lock_guard guard(controlLock_);
    control_.signal();
}

void EvdevInputSource::requestSuspend() {
    sessionRequest_.store(sessionSuspend);
    wake();
}

void EvdevInputSource::requestResume() {
    sessionRequest_.store(sessionResume);
    wake();
}

void EvdevInputSource::watchSession() {
    if (!options_.sessionBus) {
        return;
    }
    auto session = LogindSessionMonitor::open(*options_.sessionBus);
    if (!session) {
        log("Session activity unknown, input devices stay open in the background (" +
            session.error() + ").");
        return;
    }
    session_ = std::move(*session);
    epollWatch(epollFd_, session_->fd(), sessionTag);
    if (!session_->active()) {
        setSuspended(true);
    }
}

void EvdevInputSource::applySessionRequest() {
    const int request = sessionRequest_.exchange(sessionNone);
    if (request != sessionNone) {
        setSuspended(request == sessionSuspend);
    }
}

void EvdevInputSource::setSuspended(bool suspended) {
    if (suspended && !suspended_) {
        libinput_suspend(libinput_);
        suspended_ = true;
    } else if (!suspended && suspended_) {
        if (libinput_resume(libinput_) != 0) {
            log("Resuming the input devices failed; input stays off until the next resume.");
        }
        suspended_ = false;
    }
}

bool EvdevInputSource::addDevicePath(const std::string& path) {
    if (libinput_ == nullptr || !options_.devicePaths) {
        return false;
    }
    const bool added = libinput_path_add_device(libinput_, path.c_str()) != nullptr;
    if (added) {
        options_.devicePaths->push_back(path);
        wake();
    }
    return added;
}

bool EvdevInputSource::dispatch() {
    if (libinput_ == nullptr) {
        return false;
    }
    epoll_event events[32];
    const int n = epoll_wait(epollFd_, events, 32, 0);
    for (int i = 0; i < n; ++i) {
        const auto tag = events[i].data.u64;
        if (tag == controlTag) {
            control_.drain();
            applySessionRequest();
        } else if (tag >= firstKeyboardTag) {
            readKeyboard(tag, events[i].events);
        }
    }
    // Every time, not only when its descriptor is readable: the bus may hold messages it
    // read while answering a call.
    if (session_) {
        if (auto active = session_->process()) {
            setSuspended(!*active);
        }
    }
    libinput_dispatch(libinput_);
    while (libinput_event* event = libinput_get_event(libinput_)) {
        handle(event);
        libinput_event_destroy(event);
    }
    return true;
}

void EvdevInputSource::readKeyboard(std::uint64_t tag, std::uint32_t epollEvents) {
    auto found = keyboards_.find(tag);
    if (found == keyboards_.end()) {
        return;
    }
    KeyboardReader& reader = *found->second;
    auto result = EvdevDevice::ReadResult::gone;
    if ((epollEvents & EPOLLIN) != 0 || (epollEvents & (EPOLLHUP | EPOLLERR)) == 0) {
        result = reader.node->readPending([&](const input_event& event) {
            if (event.type == EV_KEY && !isButton(event.code)) {
                sink_->onKey({reader.device, event.code, event.value});
            }
        });
    }
    if (result == EvdevDevice::ReadResult::gone) {
        // Unplugged: libinput reports the removal itself; the reader just stops.
        epoll_ctl(epollFd_, EPOLL_CTL_DEL, reader.node->fd(), nullptr);
        keyboards_.erase(found);
    }
}

void EvdevInputSource::deviceAdded(libinput_device* device) {
    const InputDeviceId id = nextDeviceId_++;
    libinput_device_set_user_data(device, reinterpret_cast<void*>(std::uintptr_t{id}));
    sink_->onDevice({id, true});
    if (libinput_device_has_capability(device, LIBINPUT_DEVICE_CAP_KEYBOARD) == 0) {
        return;
    }
    udev_device* node = libinput_device_get_udev_device(device);
    const char* devnode = node != nullptr ? udev_device_get_devnode(node) : nullptr;
    Result<std::unique_ptr<EvdevDevice>> opened =
        devnode != nullptr ? EvdevDevice::open(devnode) : fail("no device node");
    if (node != nullptr) {
        udev_device_unref(node);
    }
    if (!opened) {
        log("Key repeats unavailable for a keyboard (" + opened.error() +
            "); its keys still arrive.");
        return;
    }
    std::unique_ptr<EvdevDevice> reader = std::move(*opened);
    static_assert(sizeof(std::uint64_t) >= sizeof(InputDeviceId));
    const std::uint64_t tag = firstKeyboardTag + id;
    epollWatch(epollFd_, reader->fd(), tag);
    keyboards_[tag] =
        std::make_unique<KeyboardReader>(KeyboardReader{id, device, std::move(reader)});
}

void EvdevInputSource::deviceRemoved(libinput_device* device) {
    const InputDeviceId id = idOf(device);
    auto found = keyboards_.find(firstKeyboardTag + id);
    if (found != keyboards_.end()) {
        epoll_ctl(epollFd_, EPOLL_CTL_DEL, found->second->node->fd(), nullptr);
        keyboards_.erase(found);
    }
    absolutePositions_.erase(id);
    sink_->onDevice({id, false});
}

void EvdevInputSource::handle(libinput_event* event) {
    const auto type = libinput_event_get_type(event);
    switch (type) {
    case LIBINPUT_EVENT_DEVICE_ADDED:
        deviceAdded(libinput_event_get_device(event));
        break;
    case LIBINPUT_EVENT_DEVICE_REMOVED:
        deviceRemoved(libinput_event_get_device(event));
        break;
    case LIBINPUT_EVENT_POINTER_SCROLL_WHEEL:
    case LIBINPUT_EVENT_POINTER_SCROLL_FINGER:
    case LIBINPUT_EVENT_POINTER_SCROLL_CONTINUOUS:
        sink_->onScroll(scrollOf(libinput_event_get_pointer_event(event), type));
        break;
    case LIBINPUT_EVENT_POINTER_BUTTON: {
        auto* pointer = libinput_event_get_pointer_event(event);
        sink_->onButton(
            {idOf(libinput_event_get_device(event)), libinput_event_pointer_get_button(pointer),
             libinput_event_pointer_get_button_state(pointer) == LIBINPUT_BUTTON_STATE_PRESSED});
        break;
    }
    case LIBINPUT_EVENT_POINTER_MOTION: {
        auto* pointer = libinput_event_get_pointer_event(event);
        sink_->onMotion({idOf(libinput_event_get_device(event)),
                         libinput_event_pointer_get_dx(pointer),
                         libinput_event_pointer_get_dy(pointer)});
        break;
    }
    case LIBINPUT_EVENT_POINTER_MOTION_ABSOLUTE: {
        auto* pointer = libinput_event_get_pointer_event(event);
        const InputDeviceId id = idOf(libinput_event_get_device(event));
        const std::pair<double, double> at{
            libinput_event_pointer_get_absolute_x_transformed(pointer, nominalWidth),
            libinput_event_pointer_get_absolute_y_transformed(pointer, nominalHeight)};
        auto previous = absolutePositions_.find(id);
        if (previous != absolutePositions_.end()) {
            sink_->onMotion(
                {id, at.first - previous->second.first, at.second - previous->second.second});
        }
        absolutePositions_[id] = at;
        break;
    }
    case LIBINPUT_EVENT_KEYBOARD_KEY: {
        // Keys come from the keyboard readers, which also see the repeats. A keyboard whose
        // reader could not open still types, through libinput, without repeat flags.
        const InputDeviceId id = idOf(libinput_event_get_device(event));
        if (keyboards_.count(firstKeyboardTag + id) == 0) {
            auto* key = libinput_event_get_keyboard_event(event);
            sink_->onKey(
                {id, libinput_event_keyboard_get_key(key),
                 libinput_event_keyboard_get_key_state(key) == LIBINPUT_KEY_STATE_PRESSED ? 1 : 0});
        }
        break;
    }
    default:
        // The deprecated axis event duplicates the three scroll events; touch, tablet, gesture
        // and switch events are not heard.
        break;
    }
}

void EvdevInputSource::uninstall() {
    closeAll();
}

void EvdevInputSource::closeAll() {
    session_.reset();
    keyboards_.clear();
    absolutePositions_.clear();
    if (libinput_ != nullptr) {
        libinput_unref(libinput_);
        libinput_ = nullptr;
    }
    if (udev_ != nullptr) {
        udev_unref(udev_);
        udev_ = nullptr;
    }
    if (epollFd_ >= 0) {
        ::close(epollFd_);
        epollFd_ = -1;
    }
    {
        std::lock_guard guard(controlLock_);
        control_ = EventFd::closed();
    }
    sink_ = nullptr;
}

} // namespace kivo::evdev
