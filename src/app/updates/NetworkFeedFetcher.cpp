#include "app/updates/NetworkFeedFetcher.h"

#include "app/updates/FeedUrlPolicy.h"
#include "app/updates/UpdateBuildValues.h"
#include "core/util/MainThread.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace kivo {
namespace {

std::string describeDeadline(std::chrono::milliseconds deadline) {
    if (deadline.count() % 1000 == 0) {
        return std::to_string(deadline.count() / 1000) + " s";
    }
    return std::to_string(deadline.count()) + " ms";
}

// One fetch in flight: owns its manager, reply and deadline timer; deletes itself when done.
// Parented to the fetcher, so destroying the fetcher cancels it without calling `done`.
class FetchJob final : public QObject {
public:
    FetchJob(const QUrl& url, const FetchLimits& limits, const QSslConfiguration& tls,
             FeedFetcher::Done done, QObject* parent)
        : QObject(parent), limits_(limits), done_(std::move(done)), from_(url) {
        QNetworkRequest request(url);
        request.setRawHeader(
            "User-Agent",
            QByteArray("Kivo/") +
                QByteArray(build::kVersion.data(), static_cast<qsizetype>(build::kVersion.size())));
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setMaximumRedirectsAllowed(limits_.maxRedirects);
        request.setSslConfiguration(tls);

        manager_ = new QNetworkAccessManager(this);
        if (url.scheme() == QLatin1String("http")) {
            // Plain http is allowed only to this machine; a proxy must not carry it elsewhere.
            manager_->setProxy(QNetworkProxy::NoProxy);
        }
        reply_ = manager_->get(request);
        connect(reply_, &QNetworkReply::redirected, this, &FetchJob::onRedirected);
        connect(reply_, &QNetworkReply::metaDataChanged, this, &FetchJob::onMetaData);
        connect(reply_, &QNetworkReply::readyRead, this, &FetchJob::onReadyRead);
        connect(reply_, &QNetworkReply::finished, this, &FetchJob::onFinished);

        deadline_.setSingleShot(true);
        deadline_.setTimerType(Qt::CoarseTimer);
        connect(&deadline_, &QTimer::timeout, this, [this] {
            stop(FetchResult::Status::timedOut,
                 "timed out after " + describeDeadline(limits_.deadline));
        });
        deadline_.start(limits_.deadline);
    }

private:
    void onRedirected(const QUrl& target) {
        if (!isFetchAllowed(target)) {
            stop(FetchResult::Status::refused,
                 from_.toDisplayString(QUrl::RemoveUserInfo).toStdString() + " redirected to " +
                     target.toDisplayString(QUrl::RemoveUserInfo).toStdString() +
                     ", which is neither https nor plain http to a loopback host");
            return;
        }
        from_ = target;
        Q_EMIT reply_->redirectAllowed();
    }

    void onMetaData() {
        bool known = false;
        const qint64 length =
            reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > limits_.maxBytes) {
            stopTooLarge();
        }
    }

    void onReadyRead() {
        if (stopped_) {
            return;
        }
        body_ += reply_->readAll();
        if (body_.size() > limits_.maxBytes) {
            stopTooLarge();
        }
    }

    void stopTooLarge() {
        stop(FetchResult::Status::tooLarge,
             "the answer is larger than " + std::to_string(limits_.maxBytes) + " bytes");
    }

    // Ends the fetch early with `status`; the reply's finished signal then reports it.
    void stop(FetchResult::Status status, std::string detail) {
        if (stopped_) {
            return;
        }
        stopped_ = true;
        result_.status = status;
        result_.detail = std::move(detail);
        reply_->abort();
    }

    void onFinished() {
        deadline_.stop();
        if (!stopped_) {
            body_ += reply_->readAll();
            const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            result_.httpStatus = status.isValid() ? status.toInt() : 0;
            if (body_.size() > limits_.maxBytes) {
                result_.status = FetchResult::Status::tooLarge;
                result_.detail =
                    "the answer is larger than " + std::to_string(limits_.maxBytes) + " bytes";
            } else if (result_.httpStatus >= 300) {
                result_.status = FetchResult::Status::httpError;
            } else if (reply_->error() != QNetworkReply::NoError) {
                result_.status = FetchResult::Status::networkError;
                result_.detail = reply_->errorString().toStdString();
            } else if (result_.httpStatus < 200) {
                result_.status = FetchResult::Status::networkError;
                result_.detail = "no HTTP status in the answer";
            } else {
                result_.status = FetchResult::Status::ok;
                result_.body = body_;
            }
        }
        // Finish after this signal has returned: the reply and manager go with the job.
        FeedFetcher::Done done = std::move(done_);
        FetchResult result = std::move(result_);
        deleteLater();
        done(std::move(result));
    }

    FetchLimits limits_;
    FeedFetcher::Done done_;
    QUrl from_; // the address being fetched now: the request's, then each allowed redirect's
    QNetworkAccessManager* manager_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    QTimer deadline_;
    QByteArray body_;
    FetchResult result_;
    bool stopped_ = false;
};

} // namespace

NetworkFeedFetcher::NetworkFeedFetcher(FetchLimits limits, QObject* parent)
    : QObject(parent), limits_(limits) {}

void NetworkFeedFetcher::fetch(const QUrl& url, Done done) {
    assertMainThread();
    if (!isFetchAllowed(url)) {
        FetchResult refused;
        refused.status = FetchResult::Status::refused;
        refused.detail = url.toDisplayString(QUrl::RemoveUserInfo).toStdString() +
                         " is neither https nor plain http to a loopback host";
        // Never call back inside fetch(): the caller may not be ready for it.
        QTimer::singleShot(
            0, this, [done = std::move(done), refused = std::move(refused)] { done(refused); });
        return;
    }
    new FetchJob(url, limits_, tls_.value_or(QSslConfiguration::defaultConfiguration()),
                 std::move(done), this);
}

} // namespace kivo
