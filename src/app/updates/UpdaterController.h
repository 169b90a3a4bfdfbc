#pragma once

// The update wrapper: decides once, at creation, whether the build carries a real feed and only
// then starts the updater; user-initiated checks from the status menu and the settings window
// go through it.
//
// Threads: main thread only.

#include "app/updates/FeedConfiguration.h"
#include "app/updates/UpdateChecker.h"
#include "app/updates/UpdateNotifier.h"
#include "app/updates/Updater.h"
#include "core/ports/LogSink.h"

#include <memory>

namespace kivo {

class UpdaterController final : public UpdateChecker {
public:
    // Computes feedConfigured from `entries` and starts `updater` exactly when it is true.
    // `log` and `notifier` (null: nothing is shown) must outlive the controller; `source` is
    // where this build's updates come from when it carries no feed.
    UpdaterController(const FeedEntries& entries, std::unique_ptr<Updater> updater, LogSink& log,
                      UpdateNotifier* notifier = nullptr,
                      UpdateSource source = UpdateSource::sourceBuild);

    bool feedConfigured() const override { return feedConfigured_; }
    // Configured: the updater's user-initiated check. Otherwise logs "Update feed not
    // configured yet — skipping check." and has the notifier say where updates come from (the
    // user asked, so the answer is shown, in the box a check's answer is shown in).
    void checkForUpdates() override;
    // Configured: hands the wake to the updater (an overdue check runs); otherwise nothing.
    void systemDidWake() override;

private:
    bool feedConfigured_;
    std::unique_ptr<Updater> updater_;
    LogSink& log_;
    UpdateNotifier* notifier_;
    UpdateSource source_;
};

} // namespace kivo
