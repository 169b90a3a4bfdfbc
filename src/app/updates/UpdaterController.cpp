#include "app/updates/UpdaterController.h"

#include "core/util/MainThread.h"

#include <utility>

namespace kivo {

UpdaterController::UpdaterController(const FeedEntries& entries, std::unique_ptr<Updater> updater,
                                     LogSink& log, UpdateNotifier* notifier, UpdateSource source)
    : feedConfigured_(isFeedConfigured(entries)), updater_(std::move(updater)), log_(log),
      notifier_(notifier), source_(source) {
    assertMainThread();
    if (feedConfigured_ && updater_) {
        updater_->start();
    }
}

void UpdaterController::checkForUpdates() {
    assertMainThread();
    if (!feedConfigured_ || !updater_) {
        log_.write("Update feed not configured yet — skipping check.");
        if (notifier_ != nullptr) {
            notifier_->showUpdatesComeFrom(source_);
        }
        return;
    }
    updater_->checkForUpdatesByUser();
}

void UpdaterController::systemDidWake() {
    assertMainThread();
    if (feedConfigured_ && updater_) {
        updater_->systemDidWake();
    }
}

} // namespace kivo
