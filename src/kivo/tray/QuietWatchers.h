#pragma once

// The watchers that make the tray quiet when it should be, each over the delegate's
// QuietState: the lock screen and other sessions (always); calls while "Quiet during calls" is
// on, silencing what quietInCallsScope says; games while "Quiet while a game runs" is on. A
// watcher that a setting switches on exists only while it is on: switched off, nothing of it
// runs. Built once the delegate has launched and gone before it; each watcher clears its reason
// when it goes.
//
// Threads: main thread only; every watcher runs on the event loop from bus signals and the
// sound server's descriptors.

#include "app/delegate/AppDelegate.h"
#include "app/quiet/GameModeWatcher.h"
#include "app/quiet/LockWatcher.h"
#include "core/ports/LogSink.h"
#include "platform/linux/capture/CaptureWatcher.h"

#include <QDBusConnection>
#include <memory>
#include <vector>

namespace kivo::cli {

class QuietWatchers {
public:
    // `system` and `session`: the buses the watchers listen on (the lock watcher shares the
    // system-bus connection with the sleep watcher); `calls`: the sound server the output plays
    // on, whose capture streams tell calls. `delegate` and `log` outlive this object.
    QuietWatchers(AppDelegate& delegate, QDBusConnection system, QDBusConnection session,
                  CaptureServer calls, LogSink& log);
    ~QuietWatchers();
    QuietWatchers(const QuietWatchers&) = delete;
    QuietWatchers& operator=(const QuietWatchers&) = delete;

private:
    void followCalls(bool on);
    void publishCall();

    AppSettings& settings_;
    QuietState& quiet_;
    QDBusConnection session_;
    CaptureServer callServer_;
    LogSink& log_;
    LockWatcher lock_;
    std::unique_ptr<GameModeWatcher> games_; // while quietInGames is on
    std::unique_ptr<CaptureWatcher> calls_;  // while quietInCalls is on
    bool recording_ = false;                 // what calls_ said last
    std::vector<Subscription> subscriptions_;
};

} // namespace kivo::cli
