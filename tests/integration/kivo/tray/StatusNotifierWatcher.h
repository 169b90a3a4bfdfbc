#pragma once

// The host side of the StatusNotifierItem protocol, as a desktop panel provides it: the
// org.kde.StatusNotifierWatcher service on the test's private session bus, with one registered
// host, recording every item that registers. Calls arrive through the Qt event loop, so the
// test pumps events while it waits (waitUntil below).

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

namespace kivo::test {

// Pumps the Qt event loop until `done` holds or `timeout` passes; true when it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// A registered item: the bus name that registered it and the object path of the item.
struct RegisteredItem {
    QString service; // a unique or well-known bus name
    QString path;    // "/StatusNotifierItem" unless the registration named a path
};

class StatusNotifierWatcher : public QObject {
    Q_OBJECT
public:
    explicit StatusNotifierWatcher(QDBusConnection bus);
    ~StatusNotifierWatcher() override;

    // True once the watcher's and the host's names are owned on the bus.
    bool registered() const { return registered_; }
    const QList<RegisteredItem>& items() const { return items_; }

    // Called by the adaptor.
    void registerItem(const QString& serviceOrPath, const QDBusMessage& message);
    QStringList registeredItemNames() const;

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QDBusConnection bus_;
    bool registered_ = false;
    QString hostName_;
    QList<RegisteredItem> items_;
};

// org.kde.StatusNotifierWatcher on /StatusNotifierWatcher.
class StatusNotifierWatcherAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredStatusNotifierItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    explicit StatusNotifierWatcherAdaptor(StatusNotifierWatcher* watcher);

    QStringList registeredStatusNotifierItems() const;
    bool isStatusNotifierHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message);
    void RegisterStatusNotifierHost(const QString& service);

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    StatusNotifierWatcher* watcher_;
};

} // namespace kivo::test
