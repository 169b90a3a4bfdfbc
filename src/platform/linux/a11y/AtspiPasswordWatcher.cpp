#include "platform/linux/a11y/AtspiPasswordWatcher.h"

#include "core/util/MainThread.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QStringList>
#include <QVariant>

namespace kivo {

namespace {

const QString kLauncherName = QStringLiteral("org.a11y.Bus");
const QString kLauncherPath = QStringLiteral("/org/a11y/bus");
const QString kRegistryName = QStringLiteral("org.a11y.atspi.Registry");
const QString kRegistryPath = QStringLiteral("/org/a11y/atspi/registry");
const QString kFocusEvent = QStringLiteral("object:state-changed:focused");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kStatus = QStringLiteral("org.a11y.Status");
// A role asked for must come back within this (ms); an application that hangs is not waited
// for, and its field counts as no password field.
constexpr int kRoleTimeoutMs = 1000;
constexpr int kCallTimeoutMs = 5000;

// Calls `then(reply)` with the reply of `call` once it arrives, on the main thread.
template <typename Then>
void whenAnswered(QObject* context, const QDBusPendingCall& call, Then then) {
    auto* watcher = new QDBusPendingCallWatcher(call, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [then = std::move(then)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         then(QDBusMessage(finished->reply()));
                     });
}

} // namespace

AtspiPasswordWatcher::AtspiPasswordWatcher(QDBusConnection sessionBus, LogSink& log,
                                           std::function<void(bool)> changed, QObject* parent)
    : QObject(parent), session_(std::move(sessionBus)), log_(log), changed_(std::move(changed)),
      busName_(QStringLiteral("kivo-a11y-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)) {
    assertMainThread();
}

AtspiPasswordWatcher::~AtspiPasswordWatcher() {
    assertMainThread();
    owner_.reset();
    launcher_.reset();
    if (bus_) {
        bus_.reset();
        QDBusConnection::disconnectFromBus(busName_);
    }
}

void AtspiPasswordWatcher::start() {
    assertMainThread();
    state_ = State::starting;
    if (!session_.isConnected()) {
        lose(QStringLiteral("there is no session bus"));
        return;
    }
    if (!launcher_) {
        // The accessibility bus lives as long as its launcher: follow the launcher's name.
        launcher_ =
            std::make_unique<QDBusServiceWatcher>(kLauncherName, session_,
                                                  QDBusServiceWatcher::WatchForRegistration |
                                                      QDBusServiceWatcher::WatchForUnregistration);
        connect(launcher_.get(), &QDBusServiceWatcher::serviceUnregistered, this, [this] {
            if (state_ == State::following) {
                lose(QStringLiteral("its launcher left the session bus"));
            }
        });
        connect(launcher_.get(), &QDBusServiceWatcher::serviceRegistered, this, [this] {
            if (state_ == State::unavailable) {
                start();
            }
        });
        session_.connect(kLauncherName, kLauncherPath, kProperties,
                         QStringLiteral("PropertiesChanged"), this,
                         SLOT(onStatusChanged(QDBusMessage)));
    }
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        kLauncherName, kLauncherPath, QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    whenAnswered(this, session_.asyncCall(ask, kCallTimeoutMs), [this](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
            reply.arguments().first().toString().isEmpty()) {
            lose(reply.errorMessage().isEmpty() ? QStringLiteral("org.a11y.Bus gave no address")
                                                : reply.errorMessage());
            return;
        }
        connectTo(reply.arguments().first().toString());
    });
    readAccessibilityEnabled();
}

void AtspiPasswordWatcher::connectTo(const QString& address) {
    if (bus_) {
        bus_.reset();
        QDBusConnection::disconnectFromBus(busName_);
    }
    bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, busName_));
    if (!bus_->isConnected()) {
        const QString why = bus_->lastError().message();
        bus_.reset();
        QDBusConnection::disconnectFromBus(busName_);
        lose(QStringLiteral("cannot connect to %1 (%2)").arg(address, why));
        return;
    }
    // Every application's focus events, whoever sends them ("focused" is the first argument).
    bus_->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                  QStringLiteral("StateChanged"), QStringList{QStringLiteral("focused")}, QString(),
                  this, SLOT(onStateChanged(QDBusMessage)));
    registerForFocus(true);
}

void AtspiPasswordWatcher::registerForFocus(bool withProperties) {
    // The registry of at-spi2-core 2.40 and later takes the properties an event should carry
    // and the application to hear it from (none: every one); earlier ones take the event alone.
    QDBusMessage call = QDBusMessage::createMethodCall(kRegistryName, kRegistryPath,
                                                       QStringLiteral("org.a11y.atspi.Registry"),
                                                       QStringLiteral("RegisterEvent"));
    if (withProperties) {
        call << kFocusEvent << QStringList() << QString();
    } else {
        call << kFocusEvent;
    }
    whenAnswered(
        this, bus_->asyncCall(call, kCallTimeoutMs),
        [this, withProperties](const QDBusMessage& reply) {
            if (reply.type() == QDBusMessage::ReplyMessage) {
                state_ = State::following;
                Q_EMIT stateChanged();
                return;
            }
            if (withProperties &&
                (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs") ||
                 reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"))) {
                registerForFocus(false);
                return;
            }
            lose(QStringLiteral("its registry did not take the focus events (%1)")
                     .arg(reply.errorMessage()));
        });
}

void AtspiPasswordWatcher::onStateChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || args.at(0).toString() != QStringLiteral("focused")) {
        return;
    }
    const bool gained = args.at(1).toInt() != 0;
    if (gained) {
        follow(message.service(), message.path());
    } else if (message.service() == focusedService_ && message.path() == focusedPath_) {
        ++generation_;
        focusedService_.clear();
        focusedPath_.clear();
        owner_.reset();
        setPassword(false);
    }
}

void AtspiPasswordWatcher::follow(const QString& service, const QString& path) {
    const std::uint64_t generation = ++generation_;
    focusedService_ = service;
    focusedPath_ = path;
    // Its application leaving the bus (it quit or crashed) ends the field too.
    owner_ = std::make_unique<QDBusServiceWatcher>(service, *bus_,
                                                   QDBusServiceWatcher::WatchForUnregistration);
    connect(owner_.get(), &QDBusServiceWatcher::serviceUnregistered, this,
            [this, generation](const QString&) {
                if (generation == generation_) {
                    ++generation_;
                    focusedService_.clear();
                    focusedPath_.clear();
                    setPassword(false);
                }
            });
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole"));
    whenAnswered(this, bus_->asyncCall(ask, kRoleTimeoutMs),
                 [this, generation](const QDBusMessage& reply) {
                     if (generation != generation_) {
                         return; // the focus moved on meanwhile
                     }
                     const bool password = reply.type() == QDBusMessage::ReplyMessage &&
                                           !reply.arguments().isEmpty() &&
                                           reply.arguments().first().toUInt() == kPasswordTextRole;
                     setPassword(password);
                 });
}

void AtspiPasswordWatcher::setPassword(bool password) {
    if (password == password_) {
        return;
    }
    password_ = password;
    if (changed_) {
        changed_(password_);
    }
}

void AtspiPasswordWatcher::lose(const QString& why) {
    ++generation_;
    focusedService_.clear();
    focusedPath_.clear();
    owner_.reset();
    if (bus_) {
        bus_.reset();
        QDBusConnection::disconnectFromBus(busName_);
    }
    state_ = State::unavailable;
    setPassword(false);
    if (!saidUnavailable_) {
        saidUnavailable_ = true;
        log_.write("Password fields: the accessibility bus cannot be reached (" +
                   why.toStdString() +
                   ") — typing in password fields sounds like any typing; known password prompts "
                   "stay quiet.");
    }
    Q_EMIT stateChanged();
}

void AtspiPasswordWatcher::readAccessibilityEnabled() {
    QDBusMessage get = QDBusMessage::createMethodCall(kLauncherName, kLauncherPath, kProperties,
                                                      QStringLiteral("Get"));
    get << kStatus << QStringLiteral("IsEnabled");
    whenAnswered(this, session_.asyncCall(get, kCallTimeoutMs), [this](const QDBusMessage& reply) {
        const bool enabled = reply.type() == QDBusMessage::ReplyMessage &&
                             !reply.arguments().isEmpty() &&
                             reply.arguments().first().value<QDBusVariant>().variant().toBool();
        if (enabled != accessibilityEnabled_) {
            accessibilityEnabled_ = enabled;
            Q_EMIT accessibilityEnabledChanged();
        }
    });
}

void AtspiPasswordWatcher::onStatusChanged(const QDBusMessage& message) {
    if (!message.arguments().isEmpty() && message.arguments().first().toString() == kStatus) {
        readAccessibilityEnabled();
    }
}

void AtspiPasswordWatcher::setAccessibilityEnabled(bool enabled) {
    assertMainThread();
    QDBusMessage set = QDBusMessage::createMethodCall(kLauncherName, kLauncherPath, kProperties,
                                                      QStringLiteral("Set"));
    set << kStatus << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(enabled));
    whenAnswered(
        this, session_.asyncCall(set, kCallTimeoutMs), [this, enabled](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage) {
                log_.write(std::string("Password fields: accessibility could not be turned ") +
                           (enabled ? "on" : "off") + " (" + reply.errorMessage().toStdString() +
                           ").");
            }
            readAccessibilityEnabled();
        });
}

} // namespace kivo
