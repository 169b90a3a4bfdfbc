#include "platform/linux/permission/DeviceAccessGate.h"

#include "platform/linux/x11/XInput2Source.h"

#include <libudev.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace kivo {
namespace {

enum class NodeKind { pointing, keyboard };

bool propertyIsOne(udev_device* device, const char* name) {
    const char* value = udev_device_get_property_value(device, name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

bool isKind(udev_device* device, NodeKind kind) {
    if (kind == NodeKind::keyboard) {
        return propertyIsOne(device, "ID_INPUT_KEYBOARD");
    }
    return propertyIsOne(device, "ID_INPUT_MOUSE") || propertyIsOne(device, "ID_INPUT_TOUCHPAD") ||
           propertyIsOne(device, "ID_INPUT_POINTINGSTICK") ||
           propertyIsOne(device, "ID_INPUT_TRACKBALL");
}

// Whether at least one event node of the kind is readable by this process.
bool anyReadable(NodeKind kind) {
    udev* context = udev_new();
    if (context == nullptr) {
        return false;
    }
    bool found = false;
    udev_enumerate* enumerate = udev_enumerate_new(context);
    if (enumerate != nullptr && udev_enumerate_add_match_subsystem(enumerate, "input") >= 0 &&
        udev_enumerate_scan_devices(enumerate) >= 0) {
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
            udev_device* device =
                udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            if (device == nullptr) {
                continue;
            }
            const char* node = udev_device_get_devnode(device);
            found = node != nullptr && std::strncmp(node, "/dev/input/event", 16) == 0 &&
                    isKind(device, kind) && access(node, R_OK) == 0;
            udev_device_unref(device);
            if (found) {
                break;
            }
        }
    }
    if (enumerate != nullptr) {
        udev_enumerate_unref(enumerate);
    }
    udev_unref(context);
    return found;
}

bool nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

} // namespace

DeviceAccessGate::DeviceAccessGate(std::string displayName)
    : displayName_(std::move(displayName)) {}

bool DeviceAccessGate::pointingDeviceReadable() const {
    return anyReadable(NodeKind::pointing);
}

bool DeviceAccessGate::keyboardReadable() const {
    return anyReadable(NodeKind::keyboard);
}

bool DeviceAccessGate::x11SessionReadable() const {
    if (displayName_.empty() && (isWaylandSession() || !nonEmptyEnv("DISPLAY"))) {
        return false;
    }
    return XInput2Source::serverAvailable(displayName_);
}

bool DeviceAccessGate::isTrusted() const {
    return pointingDeviceReadable() || x11SessionReadable();
}

bool DeviceAccessGate::canMonitorInput() const {
    return keyboardReadable() || x11SessionReadable();
}

} // namespace kivo
