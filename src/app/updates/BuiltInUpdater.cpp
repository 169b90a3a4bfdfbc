#include "app/updates/BuiltInUpdater.h"

#include "app/updates/FeedUpdater.h"
#include "app/updates/ModuleFeedFetcher.h"
#include "app/updates/UpdateDialogs.h"
#include "core/util/MainThread.h"

#include <QCoreApplication>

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
    // The fetches go through the update-fetch module, loaded on the first one: a tray that
    // never checks maps no QtNetwork.
    auto fetcher = std::make_unique<ModuleFeedFetcher>(
        ModuleFeedFetcher::pathFor(QCoreApplication::applicationDirPath()),
        ModuleFeedFetcher::thisBuild(), log);
    auto updater = std::make_unique<FeedUpdater>(std::move(settings), std::move(fetcher),
                                                 std::move(dialogs), log);
    return std::make_unique<UpdaterController>(entries, std::move(updater), log, shown,
                                               builtInUpdateSource());
}

} // namespace kivo
