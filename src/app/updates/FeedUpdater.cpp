#include "app/updates/FeedUpdater.h"

#include "app/updates/FeedUrlPolicy.h"
#include "app/updates/FeedVerdict.h"
#include "core/util/MainThread.h"

#include <QCoreApplication>
#include <utility>

namespace kivo {
namespace {

std::string shown(const QUrl& url) {
    return url.toDisplayString(QUrl::RemoveUserInfo).toStdString();
}

std::string userReason(const FetchResult& result) {
    if (result.status == FetchResult::Status::refused) {
        return QCoreApplication::translate("FeedUpdater",
                                           "The update address is not a secure (https) address.")
            .toStdString();
    }
    if (result.status == FetchResult::Status::unavailable) {
        return QCoreApplication::translate(
                   "FeedUpdater", "Kivo cannot check for updates: its network module could not "
                                  "be loaded (%1). Reinstalling Kivo restores it.")
            .arg(QString::fromStdString(result.detail))
            .toStdString();
    }
    return QCoreApplication::translate("FeedUpdater",
                                       "The update server could not be reached (%1).")
        .arg(QString::fromStdString(describeFailure(result)))
        .toStdString();
}

} // namespace

const char* toString(FeedUpdater::CheckState state) {
    switch (state) {
    case FeedUpdater::CheckState::idle:
        return "idle";
    case FeedUpdater::CheckState::fetchingFeed:
        return "fetchingFeed";
    case FeedUpdater::CheckState::fetchingSignature:
        return "fetchingSignature";
    }
    return "unknown";
}

FeedUpdater::FeedUpdater(FeedUpdaterSettings settings, std::unique_ptr<FeedFetcher> fetcher,
                         std::unique_ptr<UpdateNotifier> notifier, LogSink& log, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), notifier_(std::move(notifier)),
      fetcher_(std::move(fetcher)), log_(log) {
    assertMainThread();
    periodic_.setTimerType(Qt::VeryCoarseTimer);
    periodic_.setInterval(settings_.checkInterval);
    connect(&periodic_, &QTimer::timeout, this, [this] { beginCheck(false); });
}

FeedUpdater::~FeedUpdater() = default;

bool updateCheckOverdue(std::optional<std::chrono::system_clock::time_point> lastCheck,
                        std::chrono::system_clock::time_point now,
                        std::chrono::milliseconds interval) {
    return lastCheck.has_value() && now - *lastCheck > interval;
}

void FeedUpdater::start() {
    assertMainThread();
    started_ = true;
    periodic_.start();
    // The first check waits for the event loop's next turn, so that it never lengthens the
    // launch that started it (creating the network stack and a connection takes a while).
    QTimer::singleShot(0, this, [this] { beginCheck(false); });
}

void FeedUpdater::checkForUpdatesByUser() {
    assertMainThread();
    beginCheck(true);
}

void FeedUpdater::systemDidWake() {
    assertMainThread();
    if (!started_ || wakeCheckPending_ || state_ != CheckState::idle ||
        !updateCheckOverdue(lastCheckBegan_, wallNow(), settings_.checkInterval)) {
        return;
    }
    wakeCheckPending_ = true;
    QTimer::singleShot(settings_.wakeCheckDelay, this, [this] {
        wakeCheckPending_ = false;
        // The next automatic check comes one interval after this one.
        periodic_.start();
        beginCheck(false);
    });
}

std::chrono::system_clock::time_point FeedUpdater::wallNow() const {
    return settings_.wallClock ? settings_.wallClock() : std::chrono::system_clock::now();
}

void FeedUpdater::beginCheck(bool byUser) {
    if (state_ != CheckState::idle) {
        byUser_ = byUser_ || byUser;
        return;
    }
    lastCheckBegan_ = wallNow();
    byUser_ = byUser;
    state_ = CheckState::fetchingFeed;
    fetcher_->fetch(settings_.feedUrl, [this](FetchResult result) { onFeed(std::move(result)); });
}

void FeedUpdater::onFeed(FetchResult result) {
    if (result.status == FetchResult::Status::refused) {
        fail("refused: " + result.detail, userReason(result));
        return;
    }
    if (result.status != FetchResult::Status::ok) {
        fail("failed: could not fetch " + shown(settings_.feedUrl) + ": " + describeFailure(result),
             userReason(result));
        return;
    }
    feed_ = std::move(result.body);
    state_ = CheckState::fetchingSignature;
    fetcher_->fetch(signatureUrlFor(settings_.feedUrl),
                    [this](FetchResult signature) { onSignature(std::move(signature)); });
}

void FeedUpdater::onSignature(FetchResult result) {
    const QUrl signatureUrl = signatureUrlFor(settings_.feedUrl);
    const bool missing = result.status == FetchResult::Status::httpError &&
                         (result.httpStatus == 404 || result.httpStatus == 410);
    if (result.status == FetchResult::Status::refused) {
        fail("refused: " + result.detail, userReason(result));
        return;
    }
    if (result.status != FetchResult::Status::ok && !missing) {
        fail("failed: could not fetch " + shown(signatureUrl) + ": " + describeFailure(result),
             userReason(result));
        return;
    }
    const std::optional<QByteArray> signature =
        missing ? std::nullopt : std::optional<QByteArray>(std::move(result.body));
    const auto verdict = judgeFeed(feed_, signature, settings_.publicKey, settings_.running);
    const std::string running = settings_.running.describe();
    if (!verdict) {
        fail("failed: " + verdict.error() +
                 (missing
                      ? " (" + shown(signatureUrl) + " answered " + describeFailure(result) + ")"
                      : std::string()),
             QCoreApplication::translate("FeedUpdater",
                                         "The update information could not be verified.")
                 .toStdString());
        return;
    }
    if (!verdict->newer) {
        log_.write("Update check: Kivo " + running + " is up to date (the feed offers " +
                   verdict->release.version.describe() + ").");
        if (byUser_) {
            notifier_->showUpToDate(settings_.running);
        }
        finish();
        return;
    }
    log_.write("Update available: Kivo " + verdict->release.version.describe() + " (running " +
               running + ").");
    notifier_->showUpdateAvailable(verdict->release, settings_.running);
    finish();
}

void FeedUpdater::fail(const std::string& logText, const std::string& userText) {
    log_.write("Update check " + logText + ".");
    if (byUser_) {
        notifier_->showCheckFailed(userText);
    }
    finish();
}

void FeedUpdater::finish() {
    ++checksFinished_;
    state_ = CheckState::idle;
    byUser_ = false;
    feed_.clear();
}

} // namespace kivo
