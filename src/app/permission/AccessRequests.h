#pragma once

// The requests for the two input grants and the ways to the page that explains them. The
// checks themselves (is this user trusted, may it read keyboards) are the PermissionGate port.
//
// Linux: "Accessibility" = read access to pointing devices and touchpads, "Input Monitoring" =
// read access to keyboards. A request runs the installed helper through polkit, which asks for
// an administrator and installs the matching udev rule. The gate's later checks see a grant
// take effect; the outcome observer hears at once what became of each request (and of a help
// page that could not be opened), so the window can say it.
//
// Threads: main thread only; no call blocks (helpers run as child processes), and the observer
// is called on the main thread.

#include "app/permission/AccessOutcome.h"

#include <functional>

namespace kivo {

class AccessRequests {
public:
    using OutcomeObserver = std::function<void(const AccessResult&)>;

    virtual ~AccessRequests() = default;
    // Told when a request starts (waiting) and how it ended; replaces an earlier observer.
    virtual void setOutcomeObserver(OutcomeObserver observer) = 0;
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
