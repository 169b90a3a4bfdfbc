#pragma once

// The client side of io.kivo.Kivo's Changed signal: hands each (key, value) a running Kivo
// announces to a callback. Used by `kivo ctl watch`.
//
// Threads: main thread (the connection's).

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <functional>

namespace kivo {

class KivoChangeWatcher final : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const QString& key, const QVariant& value)>;
    KivoChangeWatcher(QDBusConnection bus, Callback onChanged);
    ~KivoChangeWatcher() override;
    KivoChangeWatcher(const KivoChangeWatcher&) = delete;
    KivoChangeWatcher& operator=(const KivoChangeWatcher&) = delete;

    // False when the bus refused the match rule.
    bool listening() const { return listening_; }

private slots:
    void deliver(const QDBusMessage& message);

private:
    QDBusConnection bus_;
    Callback onChanged_;
    bool listening_ = false;
};

} // namespace kivo
