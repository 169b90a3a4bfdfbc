#include "app/menu/TrayHostWatcher.h"

#include "core/util/MainThread.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace kivo {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

// A panel answers at once; one that hangs must not hold the launch for long.
constexpr int kAskTimeoutMs = 1000;

QDBusMessage hostQuestion() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    call << kWatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    return call;
}

bool saysYes(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

} // namespace

TrayHostWatcher::TrayHostWatcher(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)),
      services_(new QDBusServiceWatcher(kWatcherService, bus_,
                                        QDBusServiceWatcher::WatchForOwnerChange, this)) {
    connect(services_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                if (owner.isEmpty()) {
                    present_ = false; // the panel went; a new one reports again
                } else {
                    check();
                }
            });
    // Hosts that register after their watcher came up (a panel's tray plugin added later).
    bus_.connect(kWatcherService, kWatcherPath, kWatcherInterface,
                 QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(hostRegistered()));
    present_ = statusNotifierHostPresent();
}

TrayHostWatcher::~TrayHostWatcher() {
    bus_.disconnect(kWatcherService, kWatcherPath, kWatcherInterface,
                    QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(hostRegistered()));
}

bool TrayHostWatcher::statusNotifierHostPresent() const {
    assertMainThread();
    if (!bus_.isConnected()) {
        return false;
    }
    return saysYes(bus_.call(hostQuestion(), QDBus::Block, kAskTimeoutMs));
}

void TrayHostWatcher::hostRegistered() {
    check();
}

void TrayHostWatcher::check() {
    // Asked without blocking: a panel that is starting up may take its time to answer.
    auto* pending =
        new QDBusPendingCallWatcher(bus_.asyncCall(hostQuestion(), kAskTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const bool present = saysYes(w->reply());
        if (present && !present_) {
            present_ = true;
            Q_EMIT statusNotifierHostAppeared();
        }
    });
}

} // namespace kivo
