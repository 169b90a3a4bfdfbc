#include "app/quiet/LockWatcher.h"

#include "core/util/MainThread.h"

#include <unistd.h>

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <algorithm>

namespace kivo {

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The screensaver interfaces that announce ActiveChanged(b), each owned by the service of the
// same name at its conventional path.
struct Screensaver {
    const char* service;
    const char* path;
};
constexpr std::array<Screensaver, 5> kScreensavers = {{
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
    {"org.cinnamon.ScreenSaver", "/org/cinnamon/ScreenSaver"},
    {"org.mate.ScreenSaver", "/org/mate/ScreenSaver"},
    {"org.xfce.ScreenSaver", "/org/xfce/ScreenSaver"},
}};

// Calls `message` and hands its reply to `done` on the main thread; nothing when `owner` goes
// first.
template <typename Done>
void callAsync(QDBusConnection& bus, const QDBusMessage& message, QObject* owner, Done done) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                     [watcher, done](QDBusPendingCallWatcher*) {
                         watcher->deleteLater();
                         done(watcher->reply());
                     });
}

QDBusMessage propertyGet(const QString& path, const QString& interface, const QString& name) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kLogind, path, kProperties, QStringLiteral("Get"));
    call << interface << name;
    return call;
}

} // namespace

LockWatcher::LockWatcher(QDBusConnection system, QDBusConnection session, QuietState& quiet,
                         LogSink& log)
    : system_(std::move(system)), session_(std::move(session)), quiet_(quiet), log_(log) {
    assertMainThread();
    static_assert(kScreensavers.size() == kScreensaverCount);
    // The screensavers: each one's signal only from the owner of its name (QtDBus follows the
    // owner), and its state now, without starting one that does not run.
    if (session_.isConnected()) {
        QStringList services;
        for (const Screensaver& saver : kScreensavers) {
            const QString service = QString::fromLatin1(saver.service);
            services << service;
            session_.connect(service, QString(), service, QStringLiteral("ActiveChanged"), this,
                             SLOT(screensaverActiveChanged(bool, QDBusMessage)));
        }
        screensaverOwners_ = new QDBusServiceWatcher(this);
        screensaverOwners_->setConnection(session_);
        screensaverOwners_->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
        screensaverOwners_->setWatchedServices(services);
        connect(screensaverOwners_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                &LockWatcher::screensaverOwnerChanged);
        for (std::size_t i = 0; i < kScreensavers.size(); ++i) {
            askScreensaver(i);
        }
    }
    findSession();
}

LockWatcher::~LockWatcher() {
    quiet_.clear(QuietReason::screenLocked);
    quiet_.clear(QuietReason::otherSession);
}

void LockWatcher::findSession() {
    if (!system_.isConnected()) {
        giveUp(QStringLiteral("no system bus"));
        return;
    }
    QDBusMessage byProcess = QDBusMessage::createMethodCall(
        kLogind, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"));
    byProcess << static_cast<quint32>(::getpid());
    callAsync(system_, byProcess, this, [this](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            follow(reply.arguments().first().value<QDBusObjectPath>().path());
        } else {
            askDisplaySession(reply.errorMessage());
        }
    });
}

void LockWatcher::askDisplaySession(const QString& byProcess) {
    // Started outside any session (a user service): the user's graphical session.
    callAsync(system_,
              propertyGet(QStringLiteral("/org/freedesktop/login1/user/self"),
                          QStringLiteral("org.freedesktop.login1.User"), QStringLiteral("Display")),
              this, [this, byProcess](const QDBusMessage& reply) {
                  QString path;
                  if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                      // (so): the session's id and its path; "/" when the user has none.
                      const QDBusArgument display = reply.arguments()
                                                        .first()
                                                        .value<QDBusVariant>()
                                                        .variant()
                                                        .value<QDBusArgument>();
                      QString id;
                      QDBusObjectPath object;
                      display.beginStructure();
                      display >> id >> object;
                      display.endStructure();
                      path = object.path();
                  }
                  if (path.isEmpty() || path == QStringLiteral("/")) {
                      giveUp(QStringLiteral("no logind session (%1; %2)")
                                 .arg(byProcess, reply.type() == QDBusMessage::ErrorMessage
                                                     ? reply.errorMessage()
                                                     : QStringLiteral("no display session")));
                      return;
                  }
                  follow(path);
              });
}

void LockWatcher::follow(const QString& path) {
    sessionPath_ = path;
    // Connected before the first read, so a change in between is not lost.
    if (!system_.connect(kLogind, path, kProperties, QStringLiteral("PropertiesChanged"), this,
                         SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)))) {
        giveUp(QStringLiteral("cannot follow %1: %2").arg(path, system_.lastError().message()));
        return;
    }
    logindState_ = LogindState::following;
    readSession();
}

void LockWatcher::readSession() {
    QDBusMessage all = QDBusMessage::createMethodCall(kLogind, sessionPath_, kProperties,
                                                      QStringLiteral("GetAll"));
    all << kSessionInterface;
    callAsync(system_, all, this, [this](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            take(qdbus_cast<QVariantMap>(reply.arguments().first()));
        }
    });
}

void LockWatcher::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                           const QStringList& invalidated) {
    if (interface != kSessionInterface) {
        return;
    }
    take(changed);
    // Announced without their values: ask for them.
    if (invalidated.contains(QStringLiteral("LockedHint")) ||
        invalidated.contains(QStringLiteral("Active"))) {
        readSession();
    }
}

void LockWatcher::take(const QVariantMap& properties) {
    if (const auto hint = properties.find(QStringLiteral("LockedHint")); hint != properties.end()) {
        lockedHint_ = hint->toBool();
    }
    if (const auto active = properties.find(QStringLiteral("Active")); active != properties.end()) {
        active_ = active->toBool();
    }
    publish();
}

void LockWatcher::askScreensaver(std::size_t index) {
    const Screensaver& saver = kScreensavers[index];
    const QString service = QString::fromLatin1(saver.service);
    QDBusMessage ask = QDBusMessage::createMethodCall(service, QString::fromLatin1(saver.path),
                                                      service, QStringLiteral("GetActive"));
    ask.setAutoStartService(false);
    callAsync(session_, ask, this, [this, index](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            screensaverActive_[index] = reply.arguments().first().toBool();
            publish();
        }
    });
}

void LockWatcher::screensaverActiveChanged(bool active, const QDBusMessage& message) {
    const auto* saver =
        std::find_if(kScreensavers.begin(), kScreensavers.end(), [&](const Screensaver& s) {
            return message.interface() == QLatin1String(s.service);
        });
    if (saver == kScreensavers.end()) {
        return;
    }
    screensaverActive_[static_cast<std::size_t>(saver - kScreensavers.begin())] = active;
    publish();
}

void LockWatcher::screensaverOwnerChanged(const QString& service, const QString&,
                                          const QString& newOwner) {
    for (std::size_t i = 0; i < kScreensavers.size(); ++i) {
        if (service == QLatin1String(kScreensavers[i].service)) {
            // Gone (a crash, a logout of the desktop): it no longer holds the lock; a new owner
            // is asked where it stands.
            screensaverActive_[i] = false;
            publish();
            if (!newOwner.isEmpty()) {
                askScreensaver(i);
            }
        }
    }
}

void LockWatcher::giveUp(const QString& why) {
    logindState_ = LogindState::unavailable;
    log_.write("Lock screen: logind not followed (" + why.toStdString() +
               "); Kivo is quiet on the lock screen only where the desktop's screensaver says "
               "it is active.");
}

void LockWatcher::publish() {
    const bool screensaver = std::any_of(screensaverActive_.begin(), screensaverActive_.end(),
                                         [](bool active) { return active; });
    if (lockedHint_ || screensaver) {
        quiet_.report(QuietReason::screenLocked, QuietScope::everything());
    } else {
        quiet_.clear(QuietReason::screenLocked);
    }
    if (!active_) {
        quiet_.report(QuietReason::otherSession, QuietScope::everything());
    } else {
        quiet_.clear(QuietReason::otherSession);
    }
}

} // namespace kivo
