#include "StatusNotifierWatcher.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <thread>

namespace kivo::test {

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

StatusNotifierWatcher::StatusNotifierWatcher(QDBusConnection bus) : bus_(std::move(bus)) {
    new StatusNotifierWatcherAdaptor(this);
    hostName_ =
        QStringLiteral("org.kde.StatusNotifierHost-%1").arg(QCoreApplication::applicationPid());
    registered_ = bus_.registerObject(QStringLiteral("/StatusNotifierWatcher"), this) &&
                  bus_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")) &&
                  bus_.registerService(hostName_);
}

StatusNotifierWatcher::~StatusNotifierWatcher() {
    bus_.unregisterService(hostName_);
    bus_.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    bus_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
}

void StatusNotifierWatcher::registerItem(const QString& serviceOrPath,
                                         const QDBusMessage& message) {
    // Items register either a bus name (the item lives at /StatusNotifierItem) or an object
    // path on the caller's own connection.
    RegisteredItem item;
    if (serviceOrPath.startsWith(QLatin1Char('/'))) {
        item.service = message.service();
        item.path = serviceOrPath;
    } else {
        item.service = serviceOrPath;
        item.path = QStringLiteral("/StatusNotifierItem");
    }
    items_.append(item);
    Q_EMIT StatusNotifierItemRegistered(item.service + item.path);
}

QStringList StatusNotifierWatcher::registeredItemNames() const {
    QStringList names;
    for (const auto& item : items_) {
        names << item.service + item.path;
    }
    return names;
}

StatusNotifierWatcherAdaptor::StatusNotifierWatcherAdaptor(StatusNotifierWatcher* watcher)
    : QDBusAbstractAdaptor(watcher), watcher_(watcher) {
    setAutoRelaySignals(true);
}

QStringList StatusNotifierWatcherAdaptor::registeredStatusNotifierItems() const {
    return watcher_->registeredItemNames();
}

void StatusNotifierWatcherAdaptor::RegisterStatusNotifierItem(const QString& service,
                                                              const QDBusMessage& message) {
    watcher_->registerItem(service, message);
}

void StatusNotifierWatcherAdaptor::RegisterStatusNotifierHost(const QString&) {
    Q_EMIT StatusNotifierHostRegistered();
}

} // namespace kivo::test
