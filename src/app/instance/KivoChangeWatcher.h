#pragma once

// The client side of io.kivo.Kivo's Changed signal: hands each (key, value) the running Kivo
// announces to a callback. Used by `kivo ctl watch`.
//
// Only the current owner of io.kivo.Kivo is heard: any client of the session bus may send a
// signal with Kivo's path and interface, so the match rule names the owner's unique name, and
// it is moved to the new owner whenever the name changes hands (nothing is heard while nobody
// owns it). A signal from any other sender that still arrives (one addressed to this client
// directly) is dropped.
//
// Threads: main thread (the connection's).

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <functional>

class QDBusServiceWatcher;

namespace kivo {

class KivoChangeWatcher final : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const QString& key, const QVariant& value)>;
    KivoChangeWatcher(QDBusConnection bus, Callback onChanged);
    ~KivoChangeWatcher() override;
    KivoChangeWatcher(const KivoChangeWatcher&) = delete;
    KivoChangeWatcher& operator=(const KivoChangeWatcher&) = delete;

    // False when the bus refused the match rule for the current owner.
    bool listening() const { return listening_; }
    // The unique name heard now; empty while nobody owns io.kivo.Kivo.
    const QString& owner() const { return owner_; }

private slots:
    void deliver(const QDBusMessage& message);

private:
    void follow(const QString& owner);
    bool matchOwner(bool connect);

    QDBusConnection bus_;
    Callback onChanged_;
    QDBusServiceWatcher* owners_;
    QString owner_;
    bool listening_ = false;
};

} // namespace kivo
