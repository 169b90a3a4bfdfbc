#pragma once

// Our own small updater: fetches the signed feed, checks its signature and compares its release
// with the running one. It checks once when started and then once per check interval (one
// very coarse timer, the only thing it ever wakes for), plus whenever the user asks. The timer
// counts only time awake: after a system wake, a check overdue by the wall clock runs once. A newer
// release is shown by the notifier; it never downloads or runs anything.
//
// Everything that goes wrong is one "Update check …" log line. An automatic check shows
// nothing else; a user-initiated one also tells the user (up to date, or could not check).
//
// Threads: main thread only (needs a running Qt event loop).
//
// States (CheckState): idle → fetchingFeed → fetchingSignature → idle; any failure → idle.

#include "app/updates/FeedFetcher.h"
#include "app/updates/ReleaseVersion.h"
#include "app/updates/UpdateNotifier.h"
#include "app/updates/Updater.h"
#include "core/ports/LogSink.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kivo {

struct FeedUpdaterSettings {
    QUrl feedUrl;
    std::string publicKey; // base64 Ed25519 public key
    ReleaseVersion running;
    std::chrono::milliseconds checkInterval{std::chrono::hours(24)};
    // The wall clock the interval is measured on across sleep; empty: the system's.
    std::function<std::chrono::system_clock::time_point()> wallClock{};
    // From a wake to its overdue check: the network is often not back at once.
    std::chrono::milliseconds wakeCheckDelay{std::chrono::seconds(10)};
};

// True when a check that began at `lastCheck` (none yet: false, the first one is queued) is
// more than `interval` ago at `now`. A wall clock set back makes nothing overdue.
bool updateCheckOverdue(std::optional<std::chrono::system_clock::time_point> lastCheck,
                        std::chrono::system_clock::time_point now,
                        std::chrono::milliseconds interval);

class FeedUpdater final : public QObject, public Updater {
    Q_OBJECT
public:
    enum class CheckState { idle, fetchingFeed, fetchingSignature };

    // `log` must outlive the updater.
    FeedUpdater(FeedUpdaterSettings settings, std::unique_ptr<FeedFetcher> fetcher,
                std::unique_ptr<UpdateNotifier> notifier, LogSink& log, QObject* parent = nullptr);
    ~FeedUpdater() override;

    void start() override;
    // While a check is running, the running one reports to the user instead of a second one.
    void checkForUpdatesByUser() override;
    void systemDidWake() override;

    CheckState state() const { return state_; }
    // How many checks have ended (whatever their outcome) since creation.
    int checksFinished() const { return checksFinished_; }

private:
    void beginCheck(bool byUser);
    std::chrono::system_clock::time_point wallNow() const;
    void onFeed(FetchResult result);
    void onSignature(FetchResult result);
    // Logs "Update check <logText>." and, for a user-initiated check, shows `userText`.
    void fail(const std::string& logText, const std::string& userText);
    void finish();

    FeedUpdaterSettings settings_;
    std::unique_ptr<UpdateNotifier> notifier_;
    std::unique_ptr<FeedFetcher> fetcher_; // after the notifier: destroyed first, so no callback
                                           // reaches a destroyed notifier
    LogSink& log_;
    QTimer periodic_{this};
    CheckState state_ = CheckState::idle;
    bool byUser_ = false;
    int checksFinished_ = 0;
    bool started_ = false;
    bool wakeCheckPending_ = false;
    std::optional<std::chrono::system_clock::time_point> lastCheckBegan_; // wall clock
    QByteArray feed_;
};

const char* toString(FeedUpdater::CheckState state);

} // namespace kivo
