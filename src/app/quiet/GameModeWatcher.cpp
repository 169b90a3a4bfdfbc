#include "app/quiet/GameModeWatcher.h"

#include "core/util/MainThread.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace kivo {

namespace {

const QString kService = QStringLiteral("com.feralinteractive.GameMode");
const QString kPath = QStringLiteral("/com/feralinteractive/GameMode");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kClientCount = QStringLiteral("ClientCount");

} // namespace

GameModeWatcher::GameModeWatcher(QDBusConnection session, QuietState& quiet, LogSink& log)
    : session_(std::move(session)), quiet_(quiet), log_(log) {
    assertMainThread();
    if (!session_.isConnected()) {
        log_.write("Quiet while a game runs: no session bus to find GameMode on; games do not "
                   "make Kivo quiet.");
        return;
    }
    // Only GameMode's own announcements (QtDBus follows the name's owner).
    session_.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    owner_ =
        new QDBusServiceWatcher(kService, session_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owner_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &GameModeWatcher::ownerChanged);
    readCount(/*logIfAbsent=*/true);
}

GameModeWatcher::~GameModeWatcher() {
    quiet_.clear(QuietReason::game);
}

void GameModeWatcher::readCount(bool logIfAbsent) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
    get << kService << kClientCount;
    get.setAutoStartService(false); // D-Bus would start GameMode for the question
    auto* call = new QDBusPendingCallWatcher(session_.asyncCall(get), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call, logIfAbsent] {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            take(reply.arguments().first().value<QDBusVariant>().variant().toInt());
            return;
        }
        take(0);
        if (logIfAbsent) {
            log_.write("Quiet while a game runs: GameMode does not answer (" +
                       reply.errorMessage().toStdString() +
                       "); games make Kivo quiet once it runs.");
        }
    });
}

void GameModeWatcher::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                        const QStringList& invalidated) {
    if (interface != kService) {
        return;
    }
    if (const auto count = changed.find(kClientCount); count != changed.end()) {
        take(count->toInt());
    } else if (invalidated.contains(kClientCount)) {
        readCount(false);
    }
}

void GameModeWatcher::ownerChanged(const QString&, const QString&, const QString& newOwner) {
    // Gone: no game is registered any more. Back: ask it.
    take(0);
    if (!newOwner.isEmpty()) {
        readCount(false);
    }
}

void GameModeWatcher::take(int count) {
    clientCount_ = count;
    if (count > 0) {
        quiet_.report(QuietReason::game, QuietScope::everything());
    } else {
        quiet_.clear(QuietReason::game);
    }
}

} // namespace kivo
