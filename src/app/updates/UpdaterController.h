#pragma once

// The update wrapper: decides once, at creation, whether the build carries a real feed and only
// then starts the updater; user-initiated checks from the status menu and the settings window
// go through it.
//
// Threads: main thread only.

#include "app/updates/FeedConfiguration.h"
#include "app/updates/UpdateChecker.h"
#include "app/updates/Updater.h"
#include "core/ports/LogSink.h"

#include <memory>

namespace kivo {

class UpdaterController final : public UpdateChecker {
public:
    // Computes feedConfigured from `entries` and starts `updater` exactly when it is true.
    // `log` must outlive the controller.
    UpdaterController(const FeedEntries& entries, std::unique_ptr<Updater> updater, LogSink& log);

    bool feedConfigured() const override { return feedConfigured_; }
    // Configured: the updater's user-initiated check. Otherwise logs "Update feed not
    // configured yet — skipping check." and shows nothing.
    void checkForUpdates() override;
    // Configured: hands the wake to the updater (an overdue check runs); otherwise nothing.
    void systemDidWake() override;

private:
    bool feedConfigured_;
    std::unique_ptr<Updater> updater_;
    LogSink& log_;
};

} // namespace kivo
