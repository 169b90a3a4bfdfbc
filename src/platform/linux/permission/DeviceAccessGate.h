#pragma once

#include "core/ports/PermissionGate.h"

#include <string>

namespace kivo {

// What this user may read, answered without opening anything: the input nodes that udev
// knows (ID_INPUT_MOUSE / TOUCHPAD / POINTINGSTICK / TRACKBALL for pointing devices,
// ID_INPUT_KEYBOARD for keyboards) are tested with access(R_OK); an X11 session counts as
// trusted when its server offers XInput 2, since any X client may read raw input there.
//
// Threads: any; each call enumerates afresh (a device plugged in or a udev rule applied since
// the last poll counts at once).
class DeviceAccessGate final : public PermissionGate {
public:
    // `displayName` empty: $DISPLAY.
    explicit DeviceAccessGate(std::string displayName = {});

    bool isTrusted() const override;
    bool canMonitorInput() const override;

    // The pieces, for diagnostics.
    bool pointingDeviceReadable() const;
    bool keyboardReadable() const;
    bool x11SessionReadable() const;

private:
    std::string displayName_;
};

} // namespace kivo
