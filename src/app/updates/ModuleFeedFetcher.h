#pragma once

// The tray's FeedFetcher: loads the update-fetch module (FeedFetchModuleApi.h) on the first
// fetch and hands every fetch to the fetcher it makes. A module that is missing, cannot be
// loaded, lacks its entry or comes from another build is logged once, in one line, and every
// fetch then ends with Status::unavailable (the check's box says why): never a crash.
//
// Threads: main thread only; `done` runs on the main thread, later, never inside fetch().

#include "app/updates/FeedFetcher.h"

#include <QLibrary>
#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <string_view>

namespace kivo {

class LogSink;

class ModuleFeedFetcher final : public FeedFetcher {
public:
    enum class State { notLoaded, loaded, failed };

    // `path`: the module's file; `version`: what the module must report (this build's).
    ModuleFeedFetcher(QString path, std::string version, LogSink& log);
    ~ModuleFeedFetcher() override;

    // The installed module for an executable in `executableDir`: <libdir>/kivo beside <bindir>
    // (the build tree mirrors that layout).
    static QString pathFor(const QString& executableDir);
    // This build's version and build number, as the module built with it reports them.
    static std::string thisBuild();

    void fetch(const QUrl& url, Done done) override;

    State state() const { return state_; }

private:
    // The module's fetcher, loading the module on the first call; null once loading failed.
    FeedFetcher* loaded();
    void fail(std::string_view reason);

    QString path_;
    QLibrary library_;
    std::string version_;
    LogSink& log_;
    State state_ = State::notLoaded;
    std::string failure_; // why loading failed, for the fetches' results
    std::unique_ptr<FeedFetcher> fetcher_;
    QObject context_; // defers the failures' callbacks; destroyed with this fetcher
};

const char* toString(ModuleFeedFetcher::State state);

} // namespace kivo
