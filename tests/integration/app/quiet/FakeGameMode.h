#pragma once

// GameMode's daemon as a game meets it on the session bus, for the game-quiet tests: it owns
// com.feralinteractive.GameMode, answers Get/GetAll of ClientCount at
// /com/feralinteractive/GameMode, and announces every change of the count with
// PropertiesChanged, as gamemoded does when a game registers or leaves.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QString>
#include <QVariantMap>
#include <string>

namespace kivo::test {

class FakeGameMode final : public QDBusVirtualObject {
public:
    static constexpr const char* kService = "com.feralinteractive.GameMode";
    static constexpr const char* kPath = "/com/feralinteractive/GameMode";

    // `name`: this connection's name in the process (a second fake needs another one).
    FakeGameMode(const std::string& address, const QString& name, int clients = 0)
        : name_(name), bus_(QDBusConnection::connectToBus(QString::fromStdString(address), name)),
          clients_(clients) {
        registered_ = bus_.registerVirtualObject(QString::fromLatin1(kPath), this) &&
                      bus_.interface()->registerService(QString::fromLatin1(kService)).value() ==
                          QDBusConnectionInterface::ServiceRegistered;
    }
    ~FakeGameMode() override {
        bus_.unregisterObject(QString::fromLatin1(kPath));
        QDBusConnection::disconnectFromBus(name_);
    }
    FakeGameMode(const FakeGameMode&) = delete;
    FakeGameMode& operator=(const FakeGameMode&) = delete;

    bool registered() const { return registered_; }

    // A game registered (+1) or ended (-1): the new count, announced.
    void setClients(int clients) {
        clients_ = clients;
        QDBusMessage signal = QDBusMessage::createSignal(
            QString::fromLatin1(kPath), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        signal << QString::fromLatin1(kService)
               << QVariantMap{{QStringLiteral("ClientCount"), clients_}} << QStringList();
        bus_.send(signal);
    }
    // The daemon ends (it is D-Bus activated and leaves when idle, or it crashed).
    void leave() { bus_.interface()->unregisterService(QString::fromLatin1(kService)); }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QStringLiteral("Get")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(clients_))));
            return true;
        }
        if (message.member() == QStringLiteral("GetAll")) {
            connection.send(
                message.createReply(QVariantMap{{QStringLiteral("ClientCount"), clients_}}));
            return true;
        }
        return false;
    }

private:
    QString name_;
    QDBusConnection bus_;
    int clients_;
    bool registered_ = false;
};

} // namespace kivo::test
