#pragma once

// The requests for the two input grants and the ways to the page that explains them. The
// checks themselves (is this user trusted, may it read keyboards) are the PermissionGate port.
//
// Linux: "Accessibility" = read access to pointing devices and touchpads, "Input Monitoring" =
// read access to keyboards. A request runs the installed helper through polkit, which asks for
// an administrator and installs the matching udev rule; its outcome is seen only through later
// checks of the gate, as with the platform prompts these stand for.
//
// Threads: main thread only; no call blocks (helpers run as child processes).

namespace kivo {

class AccessRequests {
public:
    virtual ~AccessRequests() = default;
    // The pointing-device grant (the prompt of the Accessibility permission).
    virtual void requestPointerAccess() = 0;
    // The keyboard grant (the Input Monitoring request).
    virtual void requestKeyboardAccess() = 0;
    // The input-access help page, at its pointing-device section.
    virtual void openAccessibilitySettings() = 0;
    // The same page at its keyboard section.
    virtual void openInputMonitoringSettings() = 0;
};

} // namespace kivo
