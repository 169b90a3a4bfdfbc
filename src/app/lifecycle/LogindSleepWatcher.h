#pragma once

// The system's wake-up from logind: org.freedesktop.login1.Manager's PrepareForSleep(false) on
// the system bus, which logind sends once the machine has resumed.
//
// Threads: main thread (the bus connection delivers signals there).

#include <QDBusConnection>
#include <QObject>
#include <functional>

namespace kivo {

class LogindSleepWatcher final : public QObject {
    Q_OBJECT
public:
    // `bus`: the system bus (tests pass a private one standing in for it).
    LogindSleepWatcher(QDBusConnection bus, std::function<void()> onWake);

    // False when the bus is not connected or the match could not be added: no wake is seen
    // (input and sound are then repaired when they next fail, not at wake).
    bool watching() const { return watching_; }

private slots:
    void prepareForSleep(bool start);

private:
    QDBusConnection bus_;
    std::function<void()> onWake_;
    bool watching_ = false;
};

} // namespace kivo
