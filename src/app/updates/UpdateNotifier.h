#pragma once

// How the updater tells the user what a check found: the real dialogs in the app, a recording
// fake in tests. The updater decides when to tell; the notifier only shows.
//
// Threads: main thread only.

#include "app/updates/FeedDocument.h"
#include "app/updates/ReleaseVersion.h"

#include <cstdint>
#include <string>

namespace kivo {

// Where a build that carries no update feed gets its new versions from.
enum class UpdateSource : std::uint8_t {
    packageManager, // installed as a package: the system's software updates bring them
    sourceBuild,    // built from source: a newer source tree, built again
};

class UpdateNotifier {
public:
    virtual ~UpdateNotifier() = default;
    // A newer release: its notes and a way to its download page. At most one such window is
    // open; a later call replaces its contents.
    virtual void showUpdateAvailable(const FeedRelease& release, const ReleaseVersion& running) = 0;
    // After a user-initiated check only: nothing newer than `running`.
    virtual void showUpToDate(const ReleaseVersion& running) = 0;
    // After a user-initiated check only: the check could not be made; `reason` is one sentence.
    virtual void showCheckFailed(const std::string& reason) = 0;
    // After a user-initiated check only, in a build without a feed: where updates come from.
    virtual void showUpdatesComeFrom(UpdateSource source) = 0;
};

} // namespace kivo
