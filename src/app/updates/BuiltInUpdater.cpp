#include "app/updates/BuiltInUpdater.h"

#include "app/updates/FeedUpdater.h"
#include "app/updates/NetworkFeedFetcher.h"
#include "app/updates/UpdateDialogs.h"
#include "core/util/MainThread.h"

namespace kivo {

std::unique_ptr<UpdaterController> createBuiltInUpdaterController(LogSink& log) {
    assertMainThread();
    const FeedEntries entries = builtInFeedEntries();
    FeedUpdaterSettings settings;
    const std::string_view feed = entries.feedUrl.value_or(std::string_view{});
    settings.feedUrl = QUrl(QString::fromUtf8(feed.data(), static_cast<qsizetype>(feed.size())));
    settings.publicKey = std::string(entries.publicKey.value_or(std::string_view{}));
    settings.running = runningReleaseVersion();
    // The dialogs belong to the updater; the controller borrows them for a build without a feed
    // (it owns the updater, so they outlive it).
    auto dialogs = std::make_unique<UpdateDialogs>();
    UpdateNotifier* shown = dialogs.get();
    auto updater = std::make_unique<FeedUpdater>(
        std::move(settings), std::make_unique<NetworkFeedFetcher>(), std::move(dialogs), log);
    return std::make_unique<UpdaterController>(entries, std::move(updater), log, shown,
                                               builtInUpdateSource());
}

} // namespace kivo
