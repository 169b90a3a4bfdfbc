#include "platform/linux/haptics/EvdevHapticPerformer.h"

#include "core/util/MainThread.h"

#include <libudev.h>

#include <algorithm>
#include <cstring>

namespace kivo::haptics {

EvdevHapticPerformer::EvdevHapticPerformer(LogSink& log, EvdevHapticPerformerOptions options)
    : log_(log), options_(std::move(options)) {}

EvdevHapticPerformer::~EvdevHapticPerformer() {
    assertMainThread();
    touchpads_.clear(); // removes every uploaded effect before the files close
    if (monitor_ != nullptr) {
        udev_monitor_unref(monitor_);
    }
    if (udev_ != nullptr) {
        udev_unref(udev_);
    }
}

void EvdevHapticPerformer::log(const std::string& line) {
    log_.write(line);
}

std::size_t EvdevHapticPerformer::start() {
    assertMainThread();
    std::vector<std::string> nodes;
    if (options_.devicePaths) {
        nodes = *options_.devicePaths;
    } else {
        udev_ = udev_new();
        nodes = listTouchpadNodes();
        openMonitor();
    }
    for (const auto& node : nodes) {
        addDevice(node);
    }
    if (touchpads_.empty()) {
        log("Haptic feedback: no haptic touchpad found — pulses will not be felt.");
    }
    return touchpads_.size();
}

std::vector<std::string> EvdevHapticPerformer::listTouchpadNodes() {
    std::vector<std::string> nodes;
    if (udev_ == nullptr) {
        return nodes;
    }
    udev_enumerate* enumerate = udev_enumerate_new(udev_);
    if (enumerate == nullptr) {
        return nodes;
    }
    udev_enumerate_add_match_subsystem(enumerate, "input");
    udev_enumerate_add_match_property(enumerate, "ID_INPUT_TOUCHPAD", "1");
    udev_enumerate_add_match_sysname(enumerate, "event*");
    if (udev_enumerate_scan_devices(enumerate) >= 0) {
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
            udev_device* device =
                udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
            if (device == nullptr) {
                continue;
            }
            if (const char* devnode = udev_device_get_devnode(device)) {
                nodes.emplace_back(devnode);
            }
            udev_device_unref(device);
        }
    }
    udev_enumerate_unref(enumerate);
    return nodes;
}

void EvdevHapticPerformer::openMonitor() {
    if (udev_ == nullptr) {
        return;
    }
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_ == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "input", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        log("Haptic feedback: udev monitor unavailable — touchpads plugged in later get no "
            "pulses.");
        if (monitor_ != nullptr) {
            udev_monitor_unref(monitor_);
            monitor_ = nullptr;
        }
    }
}

int EvdevHapticPerformer::monitorFd() const {
    assertMainThread();
    return monitor_ != nullptr ? udev_monitor_get_fd(monitor_) : -1;
}

void EvdevHapticPerformer::handleMonitorEvent() {
    assertMainThread();
    if (monitor_ == nullptr) {
        return;
    }
    udev_device* device = udev_monitor_receive_device(monitor_);
    if (device == nullptr) {
        return;
    }
    const char* action = udev_device_get_action(device);
    const char* devnode = udev_device_get_devnode(device);
    const char* touchpad = udev_device_get_property_value(device, "ID_INPUT_TOUCHPAD");
    if (action != nullptr && devnode != nullptr) {
        if (std::strcmp(action, "remove") == 0) {
            removeDevice(devnode);
        } else if (std::strcmp(action, "add") == 0 && touchpad != nullptr &&
                   std::strcmp(touchpad, "1") == 0) {
            addDevice(devnode);
        }
    }
    udev_device_unref(device);
}

bool EvdevHapticPerformer::addDevice(const std::string& devnode) {
    assertMainThread();
    const bool known = std::any_of(touchpads_.begin(), touchpads_.end(),
                                   [&](const auto& pad) { return pad->devnode() == devnode; });
    if (known) {
        return true;
    }
    auto opened = HapticTouchpad::open(devnode);
    switch (opened.probe) {
    case HapticTouchpad::Probe::ready:
        log("Haptic touchpad ready: " + opened.touchpad->name() + " (" + devnode + ").");
        touchpads_.push_back(std::move(opened.touchpad));
        return true;
    case HapticTouchpad::Probe::refused:
        log("Haptic touchpad " + devnode + " refused its effects (" + opened.reason +
            ") — not used.");
        return false;
    case HapticTouchpad::Probe::notHaptic:
        return false;
    }
    return false;
}

void EvdevHapticPerformer::removeDevice(const std::string& devnode) {
    assertMainThread();
    std::erase_if(touchpads_, [&](const auto& pad) { return pad->devnode() == devnode; });
}

void EvdevHapticPerformer::perform(HapticPattern pattern) {
    assertMainThread();
    for (auto it = touchpads_.begin(); it != touchpads_.end();) {
        if ((*it)->play(pattern) == HapticTouchpad::Play::gone) {
            log("Haptic touchpad gone: " + (*it)->devnode() + ".");
            it = touchpads_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace kivo::haptics
