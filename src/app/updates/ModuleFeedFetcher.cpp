#include "app/updates/ModuleFeedFetcher.h"

#include "app/updates/FeedFetchModuleApi.h"
#include "core/ports/LogSink.h"
#include "core/util/MainThread.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <utility>

namespace kivo {

ModuleFeedFetcher::ModuleFeedFetcher(QString path, std::string version, LogSink& log)
    : path_(std::move(path)), library_(path_), version_(std::move(version)), log_(log) {
    assertMainThread();
    // Once loaded it stays: QtNetwork keeps threads and statics that must not outlive their
    // code. Every symbol is bound at loading, so one this executable lacks fails the load (one
    // line, no fetch) instead of ending the process at the first call that needs it.
    library_.setLoadHints(QLibrary::PreventUnloadHint | QLibrary::ResolveAllSymbolsHint);
}

// The module's fetcher goes first: its code lives in the module, which stays loaded.
ModuleFeedFetcher::~ModuleFeedFetcher() = default;

QString ModuleFeedFetcher::pathFor(const QString& executableDir) {
    return QDir::cleanPath(executableDir + QLatin1Char('/') +
                           QStringLiteral(KIVO_FEED_FETCH_MODULE_FROM_BINDIR));
}

std::string ModuleFeedFetcher::thisBuild() {
    return KIVO_FEED_FETCH_MODULE_VERSION;
}

FeedFetcher* ModuleFeedFetcher::loaded() {
    if (state_ != State::notLoaded) {
        return fetcher_.get();
    }
    if (!QFileInfo::exists(path_)) {
        fail("it is not installed");
        return nullptr;
    }
    if (!library_.load()) {
        fail(library_.errorString().toStdString());
        return nullptr;
    }
    const auto entry =
        reinterpret_cast<KivoFeedFetchEntry>(library_.resolve(KIVO_FEED_FETCH_ENTRY));
    if (entry == nullptr) {
        fail("it has no entry " KIVO_FEED_FETCH_ENTRY);
        return nullptr;
    }
    const FeedFetchModuleApi* table = entry();
    if (table == nullptr || table->abi != kFeedFetchModuleAbi || table->version == nullptr ||
        table->version != version_ || table->makeFetcher == nullptr) {
        fail("it comes from another build (version " +
             std::string(table != nullptr && table->version != nullptr ? table->version : "?") +
             ", interface " + std::to_string(table != nullptr ? table->abi : 0) + "; this is " +
             version_ + ", interface " + std::to_string(kFeedFetchModuleAbi) + ")");
        return nullptr;
    }
    fetcher_ = table->makeFetcher();
    if (fetcher_ == nullptr) {
        fail("it made no fetcher");
        return nullptr;
    }
    state_ = State::loaded;
    return fetcher_.get();
}

void ModuleFeedFetcher::fail(std::string_view reason) {
    state_ = State::failed;
    failure_ = "cannot load " + path_.toStdString() + ": " + std::string(reason);
    log_.write("Update checks unavailable: " + failure_);
}

void ModuleFeedFetcher::fetch(const QUrl& url, Done done) {
    assertMainThread();
    if (FeedFetcher* fetcher = loaded()) {
        fetcher->fetch(url, std::move(done));
        return;
    }
    FetchResult unavailable;
    unavailable.status = FetchResult::Status::unavailable;
    unavailable.detail = failure_;
    // Never call back inside fetch(); never after this fetcher is gone.
    QTimer::singleShot(
        0, &context_,
        [done = std::move(done), unavailable = std::move(unavailable)] { done(unavailable); });
}

const char* toString(ModuleFeedFetcher::State state) {
    switch (state) {
    case ModuleFeedFetcher::State::notLoaded:
        return "notLoaded";
    case ModuleFeedFetcher::State::loaded:
        return "loaded";
    case ModuleFeedFetcher::State::failed:
        return "failed";
    }
    return "?";
}

} // namespace kivo
