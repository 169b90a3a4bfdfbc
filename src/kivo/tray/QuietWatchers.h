#pragma once

// The watchers that make the tray quiet when it should be, each over the delegate's
// QuietState: the lock screen and other sessions (always), and games while "Quiet while a game
// runs" is on (the watcher exists only then: switched off, nothing of it runs). Built once the
// delegate has launched and gone before it; each watcher clears its reason when it goes.
//
// Threads: main thread only; every watcher runs on the event loop from bus signals.

#include "app/delegate/AppDelegate.h"
#include "app/quiet/GameModeWatcher.h"
#include "app/quiet/LockWatcher.h"
#include "core/ports/LogSink.h"

#include <QDBusConnection>
#include <memory>
#include <vector>

namespace kivo::cli {

class QuietWatchers {
public:
    // `system` and `session`: the buses the watchers listen on (the lock watcher shares the
    // system-bus connection with the sleep watcher). `delegate` and `log` outlive this object.
    QuietWatchers(AppDelegate& delegate, QDBusConnection system, QDBusConnection session,
                  LogSink& log);
    QuietWatchers(const QuietWatchers&) = delete;
    QuietWatchers& operator=(const QuietWatchers&) = delete;

private:
    QuietState& quiet_;
    QDBusConnection session_;
    LogSink& log_;
    LockWatcher lock_;
    std::unique_ptr<GameModeWatcher> games_; // while quietInGames is on
    std::vector<Subscription> settings_;
};

} // namespace kivo::cli
