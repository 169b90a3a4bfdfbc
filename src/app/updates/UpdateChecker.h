#pragma once

// The update wrapper as the status menu and the settings window use it.
//
// Threads: main thread only.

namespace kivo {

class UpdateChecker {
public:
    virtual ~UpdateChecker() = default;
    // True when the build carries a usable feed address and signing key.
    virtual bool feedConfigured() const = 0;
    // The user-initiated check: with no configured feed it logs "Update feed not
    // configured yet — skipping check." and says where updates come from instead.
    virtual void checkForUpdates() = 0;
    // The system resumed from sleep: with a configured feed, an overdue automatic check runs.
    virtual void systemDidWake() = 0;
};

} // namespace kivo
