#pragma once

// "Quiet while a game runs": GameMode's count of registered games on the session bus
// (com.feralinteractive.GameMode at /com/feralinteractive/GameMode, property ClientCount,
// PropertiesChanged). While it is above zero the reason `game` holds, silencing everything.
//
// Asked without starting GameMode (it is D-Bus activated; Kivo must not start it): where it
// does not run, one log line, and the watcher waits for its name to appear. GameMode leaving
// the bus ends the reason. The tray creates the watcher while the setting is on and destroys
// it when it goes off; destroying clears the reason.
//
// Threads: main thread only; driven by bus signals, no timer.

#include "core/ports/LogSink.h"
#include "core/quiet/QuietState.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

class QDBusServiceWatcher;

namespace kivo {

class GameModeWatcher final : public QObject {
    Q_OBJECT
public:
    // `quiet` and `log` must outlive the watcher.
    GameModeWatcher(QDBusConnection session, QuietState& quiet, LogSink& log);
    ~GameModeWatcher() override;

    // The games GameMode counted at its last announcement; 0 while it does not run.
    int clientCount() const { return clientCount_; }

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);
    void ownerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

private:
    void readCount(bool logIfAbsent);
    void take(int count);

    QDBusConnection session_;
    QuietState& quiet_;
    LogSink& log_;
    QDBusServiceWatcher* owner_ = nullptr;
    int clientCount_ = 0;
};

} // namespace kivo
